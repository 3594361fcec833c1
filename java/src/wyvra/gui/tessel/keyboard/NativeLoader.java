package wyvra.gui.tessel.keyboard;

import java.awt.Toolkit;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Loads the native library: from {@code java.library.path} when it is there,
 * else the build for this platform from the jar, under native/PLATFORM/
 * (linux-x64, linux-x86, windows-x64, windows-x86), extracted once per
 * content into the user's folder under java.io.tmpdir (strokelink-USER) or
 * the folder the system property strokelink.extractDir names, and loaded from
 * there by later runs too (see {@link NativeExtraction}).
 */
final class NativeLoader {
  private static final String LIBRARY = "strokelink";
  /** The system property naming the extraction folder, for a java.io.tmpdir mounted noexec. */
  static final String EXTRACT_DIR = "strokelink.extractDir";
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
    byte[] bytes = resourceBytes(resource);
    String fileName = resource.substring(resource.lastIndexOf('/') + 1);
    String chosen = System.getProperty(EXTRACT_DIR);
    Path folder;
    try {
      folder = chosen != null ? Files.createDirectories(Paths.get(chosen)) : defaultFolder();
    } catch (IOException | RuntimeException e) {
      throw failure("could not extract " + resource + " into " + chosen, e);
    }
    NativeExtraction extraction =
        new NativeExtraction(folder, fileName, bytes, NativeExtraction.SYSTEM);
    extraction.removeStaleCopies(vmStart());
    Path file;
    IOException noSharedCopy = null;
    try {
      file = extraction.sharedCopy();
      System.load(file.toString());
      return file.toString();
    } catch (IOException e) {
      noSharedCopy = e;
    } catch (UnsatisfiedLinkError e) {
      if (!String.valueOf(e.getMessage()).contains("another classloader")) {
        throw failure("could not load " + folder.resolve(extraction.sharedName()) + " (extracted"
            + " into " + folder + ")", e);
      }
    }
    // The VM gives a file to one class loader only, and on Windows a shared
    // copy with other bytes that another process has loaded cannot be
    // replaced: this loader loads a copy of its own.
    try {
      file = extraction.ownCopy();
    } catch (IOException | RuntimeException e) {
      if (noSharedCopy != null) {
        e.addSuppressed(noSharedCopy);
      }
      throw failure("could not extract " + resource + " into " + folder, e);
    }
    try {
      System.load(file.toString());
      return file.toString();
    } catch (UnsatisfiedLinkError e) {
      throw failure("could not load " + file + " (extracted into " + folder + ")", e);
    }
  }

  /**
   * The current user's folder under java.io.tmpdir; where that folder is not
   * the user's alone, a private folder of this run's, deleted when the VM
   * exits.
   */
  private static Path defaultFolder() throws IOException {
    Path temp = Paths.get(System.getProperty("java.io.tmpdir"));
    Path folder = NativeExtraction.userFolder(temp, System.getProperty("user.name", "user"));
    if (folder == null) {
      folder = Files.createTempDirectory(temp, LIBRARY);
      folder.toFile().deleteOnExit();
    }
    return folder;
  }

  private static byte[] resourceBytes(String resource) {
    try (InputStream stream = NativeLoader.class.getResourceAsStream("/" + resource)) {
      if (stream == null) {
        throw new UnsatisfiedLinkError(
            "strokelink: " + resource + " is neither on java.library.path nor on the class path");
      }
      ByteArrayOutputStream bytes = new ByteArrayOutputStream();
      byte[] buffer = new byte[65536];
      for (int n; (n = stream.read(buffer)) > 0; ) {
        bytes.write(buffer, 0, n);
      }
      return bytes.toByteArray();
    } catch (IOException e) {
      throw failure("could not read " + resource + " from the jar", e);
    }
  }

  /**
   * When this VM started: a copy made before then is no process's that is
   * starting now. Without the management module (a module path application
   * that does not require it) a minute ago.
   */
  private static long vmStart() {
    try {
      return ManagementFactory.getRuntimeMXBean().getStartTime();
    } catch (RuntimeException | LinkageError unavailable) {
      return System.currentTimeMillis() - 60_000;
    }
  }

  private static UnsatisfiedLinkError failure(String what, Throwable reason) {
    UnsatisfiedLinkError error = new UnsatisfiedLinkError("strokelink: " + what + ": " + reason
        + " (the system property " + EXTRACT_DIR + " names another folder, e.g. where /tmp is"
        + " mounted noexec)");
    error.initCause(reason);
    return error;
  }
}
