package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.io.DataInputStream;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Collections;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/**
 * The loader's choice of native build by os.name and os.arch, its error for a
 * platform without one, and the builds the jar carries: each where the loader
 * looks for it, of the right format and processor, and the same bytes as the
 * installed build; and its class files, for Java 8.
 *
 * <p>Runs with strokelink.jar on the class path; system property
 * strokelink.nativeDir: where the native presets were installed (out/).
 */
public final class NativeLoaderTest {
  /** os.name, os.arch, the jar's resource for them. */
  private static final String[][] PLATFORMS = {
      {"Linux", "amd64", "native/linux-x64/libstrokelink.so"},
      {"Linux", "x86_64", "native/linux-x64/libstrokelink.so"},
      {"Linux", "i386", "native/linux-x86/libstrokelink.so"},
      {"Linux", "i686", "native/linux-x86/libstrokelink.so"},
      {"Linux", "x86", "native/linux-x86/libstrokelink.so"},
      {"Windows 10", "amd64", "native/windows-x64/strokelink.dll"},
      {"Windows Server 2019", "amd64", "native/windows-x64/strokelink.dll"},
      {"Windows 11", "x86", "native/windows-x86/strokelink.dll"},
      {"Windows XP", "x86", "native/windows-x86/strokelink.dll"},
  };

  /** os.name, os.arch of platforms without a build. */
  private static final String[][] UNSUPPORTED = {
      {"SunOS", "sparcv9"},
      {"Linux", "aarch64"},
      {"Linux", "ppc64le"},
      {"Mac OS X", "x86_64"},
      {"FreeBSD", "amd64"},
      {"Windows 11", "aarch64"},
  };

  /** The jar's resource, ELF or PE, the processor's machine number in its header. */
  private static final Object[][] BUILDS = {
      {"native/linux-x64/libstrokelink.so", "ELF64", 62},
      {"native/linux-x86/libstrokelink.so", "ELF32", 3},
      {"native/windows-x64/strokelink.dll", "PE", 0x8664},
      {"native/windows-x86/strokelink.dll", "PE", 0x14c},
  };

  public static void main(String[] args) {
    new Checks()
        .add("platformChoice", NativeLoaderTest::platformChoice)
        .add("unsupportedPlatform", NativeLoaderTest::unsupportedPlatform)
        .add("jarCarriesEachBuild", NativeLoaderTest::jarCarriesEachBuild)
        .add("java8ClassFiles", NativeLoaderTest::java8ClassFiles)
        .runAndExit();
  }

  private static void platformChoice() {
    for (String[] platform : PLATFORMS) {
      expectEquals(platform[0] + " " + platform[1], platform[2],
          NativeLoader.resourceFor(platform[0], platform[1]));
    }
  }

  private static void unsupportedPlatform() {
    for (String[] platform : UNSUPPORTED) {
      String message = errorFor(platform[0], platform[1]);
      expect(platform[0] + " " + platform[1] + ": the message names the platform: " + message,
          message.contains("os.name " + platform[0] + ", os.arch " + platform[1]));
    }
    expectEquals("the message for SunOS on sparcv9",
        "strokelink has no native build for this platform (os.name SunOS, os.arch sparcv9);"
            + " there are builds for Windows and Linux on x86 and x64",
        errorFor("SunOS", "sparcv9"));
  }

  private static String errorFor(String osName, String osArch) {
    try {
      String resource = NativeLoader.resourceFor(osName, osArch);
      throw new AssertionError(osName + " " + osArch + ": no error but " + resource);
    } catch (UnsatisfiedLinkError expected) {
      return expected.getMessage();
    }
  }

  private static void jarCarriesEachBuild() throws Exception {
    String nativeDir = System.getProperty("strokelink.nativeDir");
    expect("strokelink.nativeDir is set", nativeDir != null);
    for (Object[] build : BUILDS) {
      String resource = (String) build[0];
      byte[] bytes = resourceBytes(resource);
      expectEquals(resource + ": format and processor", build[1] + " " + build[2],
          formatAndMachine(bytes));
      String installed = resource.substring("native/".length());
      expect(resource + " is the installed build",
          Arrays.equals(Files.readAllBytes(Paths.get(nativeDir, installed)), bytes));
    }
  }

  private static byte[] resourceBytes(String resource) throws Exception {
    try (InputStream stream = NativeLoader.class.getResourceAsStream("/" + resource)) {
      expect("the jar has " + resource, stream != null);
      return Checks.readAll(stream);
    }
  }

  // The jar's classes load on Java 8 VMs: class file major version 52.
  private static void java8ClassFiles() throws Exception {
    Path jar =
        Paths.get(NativeLoader.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    int classes = 0;
    try (JarFile file = new JarFile(jar.toFile())) {
      for (JarEntry entry : Collections.list(file.entries())) {
        if (entry.getName().endsWith(".class")) {
          try (DataInputStream header = new DataInputStream(file.getInputStream(entry))) {
            expectEquals(entry.getName() + ": magic", 0xcafebabe, header.readInt());
            header.readUnsignedShort(); // minor version
            expectEquals(entry.getName() + ": major version", 52, header.readUnsignedShort());
          }
          classes++;
        }
      }
    }
    expect(jar + " has the loader's classes", classes > 0);
  }

  /** "ELF32 3", "ELF64 62", "PE 34404": the file format and its machine field. */
  private static String formatAndMachine(byte[] file) {
    ByteBuffer header = ByteBuffer.wrap(file).order(ByteOrder.LITTLE_ENDIAN);
    if (file.length > 20 && header.getInt(0) == 0x464c457f) { // "\177ELF"
      return (file[4] == 2 ? "ELF64 " : "ELF32 ") + header.getShort(18);
    }
    if (file.length > 0x40 && header.getShort(0) == 0x5a4d) { // "MZ"
      int pe = header.getInt(0x3c);
      expectEquals("PE signature", 0x4550, header.getInt(pe));
      return "PE " + (header.getShort(pe + 4) & 0xffff);
    }
    return "unknown";
  }
}
