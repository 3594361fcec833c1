package wyvra.gui.tessel.keyboard;

import java.awt.Toolkit;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Loads the native library: from {@code java.library.path} when it is there,
 * else the build for this platform from the jar, under native/PLATFORM/
 * (linux-x64, linux-x86, windows-x64, windows-x86), copied into a private
 * temporary folder that is deleted when the VM exits.
 */
final class NativeLoader {
  private static final String LIBRARY = "strokelink";
  private static String loadedFrom;

  private NativeLoader() {}

  /** Loads the library once; later calls do nothing. */
  static synchronized void load() {
    if (loadedFrom != null) {
      return;
    }
    // The library takes the AWT native interface from the folder of the AWT's
    // own library, which the toolkit loads. Loading the interface here would
    // tie it to this class loader and keep every other one from loading it.
    Toolkit.getDefaultToolkit();
    try {
      System.loadLibrary(LIBRARY);
      loadedFrom = onLibraryPath() + " (java.library.path)";
    } catch (UnsatisfiedLinkError notOnLibraryPath) {
      try {
        loadedFrom = loadFromJar() + " (extracted from the jar)";
      } catch (UnsatisfiedLinkError notInJar) {
        notInJar.addSuppressed(notOnLibraryPath);
        throw notInJar;
      }
    }
  }

  /** The file loaded and where it was found; null before loading. */
  static synchronized String loadedFrom() {
    return loadedFrom;
  }

  /** The library's file in the first folder of java.library.path that has one. */
  private static String onLibraryPath() {
    String file = System.mapLibraryName(LIBRARY);
    for (String folder : System.getProperty("java.library.path", "").split(File.pathSeparator)) {
      File candidate = new File(folder, file);
      if (candidate.isFile()) {
        return candidate.getPath();
      }
    }
    return file;
  }

  /**
   * The jar's resource for a platform given by its os.name and os.arch, e.g.
   * native/linux-x64/libstrokelink.so.
   *
   * @throws UnsatisfiedLinkError naming the platform when there is no build for it
   */
  static String resourceFor(String osName, String osArch) {
    String system =
        osName.startsWith("Windows") ? "windows" : osName.equals("Linux") ? "linux" : null;
    String arch;
    switch (osArch) {
      case "amd64":
      case "x86_64":
        arch = "x64";
        break;
      case "x86":
      case "i386":
      case "i486":
      case "i586":
      case "i686":
        arch = "x86";
        break;
      default:
        arch = null;
    }
    if (system == null || arch == null) {
      throw new UnsatisfiedLinkError("strokelink has no native build for this platform (os.name "
          + osName + ", os.arch " + osArch + "); there are builds for Windows and Linux on x86 and"
          + " x64");
    }
    String file = system.equals("windows") ? LIBRARY + ".dll" : "lib" + LIBRARY + ".so";
    return "native/" + system + "-" + arch + "/" + file;
  }

  private static String loadFromJar() {
    String resource = resourceFor(System.getProperty("os.name"), System.getProperty("os.arch"));
    try (InputStream bytes = NativeLoader.class.getResourceAsStream("/" + resource)) {
      if (bytes == null) {
        throw new UnsatisfiedLinkError(
            "strokelink: " + resource + " is neither on java.library.path nor on the class path");
      }
      // Deleted at exit in the reverse order of registration: file, then folder.
      Path folder = Files.createTempDirectory(LIBRARY);
      folder.toFile().deleteOnExit();
      Path file = folder.resolve(resource.substring(resource.lastIndexOf('/') + 1));
      file.toFile().deleteOnExit();
      Files.copy(bytes, file);
      System.load(file.toString());
      return file.toString();
    } catch (IOException e) {
      UnsatisfiedLinkError error =
          new UnsatisfiedLinkError("strokelink: could not extract " + resource + ": " + e);
      error.initCause(e);
      throw error;
    }
  }
}
