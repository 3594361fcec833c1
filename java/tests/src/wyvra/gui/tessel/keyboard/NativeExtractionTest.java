package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import java.util.stream.Stream;

/**
 * The loader's copies in the extraction folder: one per content, named by its
 * hash, made once and reused; a damaged one made anew; what earlier runs
 * left removed at the next start, with Windows' refusal to delete or replace
 * a loaded library played by a stand-in; the user's folder private to the
 * user; and through the jar itself, in class loaders of their own, the
 * folder the system property names and a failure that names the folder and
 * the reason.
 *
 * <p>Runs headless with strokelink.jar on the class path.
 */
public final class NativeExtractionTest {
  private static final byte[] LIBRARY = "a library".getBytes(StandardCharsets.UTF_8);
  private static final byte[] OLDER = "an older build".getBytes(StandardCharsets.UTF_8);
  private static Path scratch;

  public static void main(String[] args) throws Exception {
    scratch = Files.createTempDirectory("extraction-test");
    Runtime.getRuntime().addShutdownHook(new Thread(NativeExtractionTest::removeScratch));
    new Checks()
        .add("oneCopyPerContent", NativeExtractionTest::oneCopyPerContent)
        .add("damagedCopyMadeAnew", NativeExtractionTest::damagedCopyMadeAnew)
        .add("ownCopies", NativeExtractionTest::ownCopies)
        .add("windowsLeftoversRemovedAtNextStart",
            NativeExtractionTest::windowsLeftoversRemovedAtNextStart)
        .add("windowsSharedCopyHeldWithOtherBytes",
            NativeExtractionTest::windowsSharedCopyHeldWithOtherBytes)
        .add("userFolder", NativeExtractionTest::userFolder)
        .add("jarIntoNamedFolder", NativeExtractionTest::jarIntoNamedFolder)
        .add("jarFailureNamesFolderAndReason", NativeExtractionTest::jarFailureNamesFolderAndReason)
        .runAndExit();
  }

  private static void removeScratch() {
    try (Stream<Path> files = Files.walk(scratch)) {
      files.sorted((a, b) -> b.getNameCount() - a.getNameCount()).forEach(file -> file.toFile().delete());
    } catch (IOException e) {
      System.out.println("could not remove " + scratch + ": " + e);
    }
  }

  /** Windows as far as the copies go: a file a process has loaded is neither deleted nor replaced. */
  static final class StandInWindows implements NativeExtraction.FileOps {
    final Set<Path> inUse = new HashSet<>();

    @Override
    public void delete(Path file) throws IOException {
      refuseInUse(file);
      NativeExtraction.SYSTEM.delete(file);
    }

    @Override
    public void replace(Path from, Path to) throws IOException {
      refuseInUse(to);
      NativeExtraction.SYSTEM.replace(from, to);
    }

    private void refuseInUse(Path file) throws IOException {
      if (inUse.contains(file)) {
        throw new IOException(file + ": the process cannot access the file because it is being"
            + " used by another process");
      }
    }
  }

  private static Path folder(String name) throws IOException {
    return Files.createDirectory(scratch.resolve(name));
  }

  private static Set<String> names(Path folder) throws IOException {
    Set<String> names = new TreeSet<>();
    try (Stream<Path> files = Files.list(folder)) {
      files.forEach(file -> names.add(file.getFileName().toString()));
    }
    return names;
  }

  private static NativeExtraction extraction(Path folder, byte[] bytes, NativeExtraction.FileOps files) {
    return new NativeExtraction(folder, "libstrokelink.so", bytes, files);
  }

  /** A time after every file made so far. */
  private static long later() throws InterruptedException {
    Thread.sleep(20);
    return System.currentTimeMillis();
  }

  private static void oneCopyPerContent() throws Exception {
    Path folder = folder("once");
    Path first = extraction(folder, LIBRARY, NativeExtraction.SYSTEM).sharedCopy();
    expectEquals("the copy's name carries the hash",
        "libstrokelink-" + NativeExtraction.hash(LIBRARY) + ".so", first.getFileName().toString());
    expect("the hash is 16 hex digits", NativeExtraction.hash(LIBRARY).matches("[0-9a-f]{16}"));
    expect("the copy has the bytes", Arrays.equals(LIBRARY, Files.readAllBytes(first)));
    Object file = Files.readAttributes(first, "unix:ino").get("ino");
    long modified = Files.getLastModifiedTime(first).toMillis();

    NativeExtraction next = extraction(folder, LIBRARY, NativeExtraction.SYSTEM);
    next.removeStaleCopies(later());
    Path second = next.sharedCopy();
    expectEquals("the next run's copy", first, second);
    expectEquals("the same file, not made again", file,
        Files.readAttributes(second, "unix:ino").get("ino"));
    expectEquals("not written again", modified, Files.getLastModifiedTime(second).toMillis());

    Path other = extraction(folder, OLDER, NativeExtraction.SYSTEM).sharedCopy();
    expect("other bytes, another name", !other.equals(first));
    expectEquals("one copy per content", new TreeSet<>(Arrays.asList(first.getFileName().toString(),
        other.getFileName().toString())), names(folder));
  }

  private static void damagedCopyMadeAnew() throws Exception {
    Path folder = folder("damaged");
    Path shared = extraction(folder, LIBRARY, NativeExtraction.SYSTEM).sharedCopy();
    Files.write(shared, Arrays.copyOf(LIBRARY, 4)); // cut short, as by a full disk
    expectEquals("the same name", shared,
        extraction(folder, LIBRARY, NativeExtraction.SYSTEM).sharedCopy());
    expect("the bytes again", Arrays.equals(LIBRARY, Files.readAllBytes(shared)));
    Files.write(shared, OLDER);
    extraction(folder, LIBRARY, NativeExtraction.SYSTEM).sharedCopy();
    expect("other bytes under its name replaced", Arrays.equals(LIBRARY, Files.readAllBytes(shared)));
    expectEquals("nothing else", 1, names(folder).size());
  }

  private static void ownCopies() throws Exception {
    Path folder = folder("own");
    NativeExtraction extraction = extraction(folder, LIBRARY, NativeExtraction.SYSTEM);
    Path shared = extraction.sharedCopy();
    Path own = extraction.ownCopy();
    Path another = extraction.ownCopy();
    expect("own copies are files of their own", !own.equals(shared) && !own.equals(another));
    expect("named by the hash: " + own,
        own.getFileName().toString().startsWith("libstrokelink-" + NativeExtraction.hash(LIBRARY) + "-")
            && own.getFileName().toString().endsWith(".so"));
    expect("with the bytes", Arrays.equals(LIBRARY, Files.readAllBytes(own)));
    expectEquals("private to the user", "rw-------",
        PosixFilePermissions.toString(Files.getPosixFilePermissions(own)));
    extraction.removeStaleCopies(later());
    expectEquals("the next start keeps the shared copy only",
        new TreeSet<>(Arrays.asList(shared.getFileName().toString())), names(folder));
  }

  // Run 1 loads the shared copy and an own copy, while another application
  // still has an older build's copy loaded; a half-written copy lies there
  // from a run that was killed. On Windows nothing loaded goes at exit.
  // Run 2 removes what run 1 left, keeps what is still loaded, and loads the
  // shared copy as it is; once the other application has ended, run 3
  // leaves the shared copy alone in the folder.
  private static void windowsLeftoversRemovedAtNextStart() throws Exception {
    Path folder = folder("windows");
    StandInWindows windows = new StandInWindows();
    Path older = extraction(folder, OLDER, windows).sharedCopy();
    windows.inUse.add(older);
    Path killed = Files.createTempFile(folder, "libstrokelink-0123456789abcdef.so.", ".part");

    NativeExtraction run1 = extraction(folder, LIBRARY, windows);
    Path shared = run1.sharedCopy();
    Path own = run1.ownCopy();
    windows.inUse.add(shared);
    windows.inUse.add(own);
    long sharedFile = (Long) Files.readAttributes(shared, "unix:ino").get("ino");
    expectEquals("left by run 1 and before", 4, names(folder).size());
    windows.inUse.remove(shared);
    windows.inUse.remove(own);

    NativeExtraction run2 = extraction(folder, LIBRARY, windows);
    long started = later();
    Thread.sleep(50); // file times lag the clock by up to a timer tick
    Path madeSince = Files.createTempFile(folder, "libstrokelink-" + NativeExtraction.hash(LIBRARY)
        + "-", ".so"); // by a process starting beside run 2
    run2.removeStaleCopies(started);
    expectEquals("run 2 reuses the shared copy", shared, run2.sharedCopy());
    expectEquals("the same file", sharedFile, Files.readAttributes(shared, "unix:ino").get("ino"));
    expectEquals("after run 2's start: the shared copy, the older build's (still loaded), the copy"
            + " made since run 2 started",
        new TreeSet<>(Arrays.asList(shared.getFileName().toString(),
            older.getFileName().toString(), madeSince.getFileName().toString())),
        names(folder));
    expect("the killed run's half-written copy is gone", !Files.exists(killed));
    expect("run 1's own copy is gone", !Files.exists(own));

    windows.inUse.clear();
    NativeExtraction run3 = extraction(folder, LIBRARY, windows);
    run3.removeStaleCopies(later());
    expectEquals("after run 3's start", new TreeSet<>(Arrays.asList(shared.getFileName().toString())),
        names(folder));
  }

  // A copy under the shared name with other bytes, loaded by another process,
  // cannot be replaced: the caller is told, and the loader takes an own copy.
  private static void windowsSharedCopyHeldWithOtherBytes() throws Exception {
    Path folder = folder("held");
    StandInWindows windows = new StandInWindows();
    NativeExtraction extraction = extraction(folder, LIBRARY, windows);
    Path shared = folder.resolve(extraction.sharedName());
    Files.write(shared, OLDER);
    windows.inUse.add(shared);
    try {
      extraction.sharedCopy();
      throw new AssertionError("a held copy with other bytes was taken as the shared copy");
    } catch (IOException expected) {
      expect("the reason: " + expected, expected.getMessage().contains("used by another process"));
    }
    expect("the held copy is left as it is", Arrays.equals(OLDER, Files.readAllBytes(shared)));
    expectEquals("no half-written copy left", 1, names(folder).size());
    Path own = extraction.ownCopy();
    expect("an own copy instead", Arrays.equals(LIBRARY, Files.readAllBytes(own)));
  }

  private static void userFolder() throws Exception {
    Path temp = folder("temp");
    String user = System.getProperty("user.name");
    Path made = NativeExtraction.userFolder(temp, user);
    expectEquals("the user's folder", temp.resolve("strokelink-" + user), made);
    expectEquals("made private", "rwx------",
        PosixFilePermissions.toString(Files.getPosixFilePermissions(made)));
    expectEquals("found again", made, NativeExtraction.userFolder(temp, user));

    Files.setPosixFilePermissions(made, PosixFilePermissions.fromString("rwxrwxrwx"));
    expect("open to others: not used", NativeExtraction.userFolder(temp, user) == null);
    Files.delete(made);
    Files.createSymbolicLink(made, folder("elsewhere"));
    expect("a link: not used", NativeExtraction.userFolder(temp, user) == null);
    Files.delete(made);
    Files.createFile(made);
    expect("a file: not used", NativeExtraction.userFolder(temp, user) == null);
    // A name that is no file name stays inside; a folder owned by someone
    // else than the user named is not used.
    expect("another user's folder: not used", NativeExtraction.userFolder(temp, "a/b c") == null);
    expect("the name made a file name", Files.isDirectory(temp.resolve("strokelink-a_b_c")));
  }

  /** Loads the jar's library in a class loader of its own, with the system properties given. */
  private static String loadInOwnLoader(String... properties) throws Exception {
    URL jar = NativeLoader.class.getProtectionDomain().getCodeSource().getLocation();
    List<String[]> saved = new ArrayList<>();
    for (int i = 0; i < properties.length; i += 2) {
      saved.add(new String[] {properties[i], System.getProperty(properties[i])});
      System.setProperty(properties[i], properties[i + 1]);
    }
    try (URLClassLoader loader = new URLClassLoader(new URL[] {jar}, null)) {
      Class.forName(NativeLibrary.class.getName(), true, loader);
      java.lang.reflect.Method loadedFrom =
          Class.forName(NativeLoader.class.getName(), true, loader).getDeclaredMethod("loadedFrom");
      loadedFrom.setAccessible(true);
      return (String) loadedFrom.invoke(null);
    } catch (InvocationTargetException e) {
      if (e.getCause() instanceof Error) {
        throw (Error) e.getCause();
      }
      throw e;
    } finally {
      for (String[] property : saved) {
        if (property[1] == null) {
          System.clearProperty(property[0]);
        } else {
          System.setProperty(property[0], property[1]);
        }
      }
    }
  }

  private static void jarIntoNamedFolder() throws Exception {
    Path named = scratch.resolve("named").resolve("folder");
    String loaded = loadInOwnLoader(NativeLoader.EXTRACT_DIR, named.toString());
    expect("extracted into the named folder, made for it: " + loaded,
        loaded.startsWith(named.resolve("libstrokelink-").toString())
            && loaded.endsWith(".so (extracted from the jar)"));
    expectEquals("one copy there", 1, names(named).size());
    // A second loader finds that copy loaded by the first: it takes its own,
    // removed when the VM exits.
    String second = loadInOwnLoader(NativeLoader.EXTRACT_DIR, named.toString());
    expect("an own copy for the second loader: " + second, !second.equals(loaded));
    expectEquals("two copies there", 2, names(named).size());
  }

  private static void jarFailureNamesFolderAndReason() throws Exception {
    Path file = Files.createFile(scratch.resolve("a file"));
    Path below = file.resolve("folder");
    try {
      String loaded = loadInOwnLoader(NativeLoader.EXTRACT_DIR, below.toString());
      throw new AssertionError("loaded from a folder below a file: " + loaded);
    } catch (UnsatisfiedLinkError expected) {
      String message = expected.getMessage();
      expect("names the folder: " + message, message.contains("into " + below + ": "));
      expect("and the reason: " + message, message.contains("FileAlreadyExistsException")
          || message.contains("FileSystemException") || message.contains("Not a directory"));
      expect("and the property: " + message, message.contains(NativeLoader.EXTRACT_DIR));
    }
    expect("nothing made below the file", !new File(below.toString()).exists());
    expect("scratch is where it was", Files.isDirectory(Paths.get(scratch.toString())));
  }
}
