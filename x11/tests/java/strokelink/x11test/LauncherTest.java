package strokelink.x11test;

import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

/**
 * Run in a VM that embedded_vm_launcher started through the invocation API,
 * with no search path for the runtime's libraries: the library loads, and a
 * registered canvas gets typed keys with their codes.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType.
 */
public final class LauncherTest {
  public static void main(String[] args) throws Exception {
    Checks checks = new Checks();
    checks.add("loadsAndReports", LauncherTest::loadsAndReports);
    System.exit(checks.run(args) ? 0 : 1);
  }

  private static void loadsAndReports() throws Exception {
    expect("no library search path in the environment", System.getenv("LD_LIBRARY_PATH") == null);
    expect("the runtime's library folder is not on java.library.path",
        !System.getProperty("java.library.path", "").contains(System.getProperty("java.home")));
    System.load(System.getProperty("strokelink.library"));
    expectEquals("the handler", "P30 R30 P101 R101 P100 R100",
        new CanvasFrame("launcher").registerAndType(6, "AC01", "RCTL", "KPEN"));
  }
}
