package wyvra.gui.tessel.keyboard;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.LinkedHashMap;
import java.util.Map;

/** Named checks run in order: one line each and a closing count; exits 1 when one failed. */
final class Checks {
  interface Check {
    void run() throws Exception;
  }

  private final Map<String, Check> checks = new LinkedHashMap<>();

  Checks add(String name, Check check) {
    checks.put(name, check);
    return this;
  }

  /** Runs every check, then ends the VM. */
  void runAndExit() {
    int passed = 0;
    int failed = 0;
    for (Map.Entry<String, Check> check : checks.entrySet()) {
      try {
        check.getValue().run();
        System.out.println("PASS " + check.getKey());
        passed++;
      } catch (Throwable failure) {
        System.out.println("FAIL " + check.getKey() + ": " + failure);
        failure.printStackTrace(System.out);
        failed++;
      }
    }
    System.out.println(passed + " passed, " + failed + " failed");
    System.exit(failed == 0 ? 0 : 1);
  }

  static void expectEquals(String what, Object expected, Object actual) {
    if (!expected.equals(actual)) {
      throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
    }
  }

  /** All the stream's bytes (the tests run on Java 8, which has no InputStream.transferTo). */
  static byte[] readAll(InputStream stream) throws IOException {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    byte[] buffer = new byte[8192];
    for (int n; (n = stream.read(buffer)) > 0; ) {
      bytes.write(buffer, 0, n);
    }
    return bytes.toByteArray();
  }

  static void expect(String what, boolean condition) {
    if (!condition) {
      throw new AssertionError(what);
    }
  }
}
