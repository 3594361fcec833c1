package strokelink.x11test;

import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.stream.Stream;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The figures a long run of key events is judged by: the process's resident
 * memory and open file descriptors, the Java heap in use after full
 * collections, and the VM's JNI global references (counted through JVMTI by
 * the test library of system property strokelink.testSupport), all of them and
 * those to the objects the library holds: handlers of the test's class and
 * the library's AWT key hooks. Nothing the library keeps per event may make
 * any of them grow. The printed figures say "global references": the test
 * driver takes any line that says JNI for a complaint of the VM's.
 */
final class VmCensus {
  /** The hooks the library defines at its first registration, in its NativeLibrary's loader. */
  private static final String HOOK_CLASS = "wyvra.gui.tessel.keyboard.AwtKeyHook";
  /**
   * What the VM and the AWT may add to the global references meanwhile, of
   * their own: each makes some only when first needed, at a moment that
   * depends on how their threads happen to run (seen: one to the class
   * java.lang.Thread, one to the application's class loader).
   */
  private static final long VM_OWN_REFERENCES = 2;
  private static boolean loaded;

  final long residentKilobytes;
  final long javaHeapBytes;
  final long globalReferences;
  /** Global references to the handlers and the library's hooks. */
  final long libraryReferences;
  final long fileDescriptors;

  private VmCensus(long resident, long heap, long[] globals, long descriptors) {
    residentKilobytes = resident;
    javaHeapBytes = heap;
    globalReferences = globals[0];
    long library = 0;
    for (int i = 1; i < globals.length; i++) {
      library = globals[i] < 0 ? -1 : library + globals[i];
    }
    libraryReferences = library;
    fileDescriptors = descriptors;
  }

  /** {all, then those to instances of each watched class}, each -1 when they cannot be counted. */
  private static native long[] jniGlobalReferences(Class<?>[] watched);

  /** Taken after the library's first registration: its hook class is defined by then. */
  static VmCensus take(Class<?> handlerClass) throws Exception {
    return take(handlerClass, true);
  }

  /**
   * The counts alone: the memory figures are read without first filling the
   * heap, which takes long in a large one, so they compare with nothing.
   */
  static VmCensus takeCounts(Class<?> handlerClass) throws Exception {
    return take(handlerClass, false);
  }

  private static synchronized VmCensus take(Class<?> handlerClass, boolean memory)
      throws Exception {
    if (!loaded) {
      System.load(System.getProperty("strokelink.testSupport"));
      loaded = true;
    }
    Class<?> hookClass = Class.forName(HOOK_CLASS, false, NativeLibrary.class.getClassLoader());
    if (memory) {
      cycleThroughTheHeap();
    }
    for (int i = 0; i < 2; i++) {
      System.gc(); // twice: objects with cleaners go only at the second
    }
    long heap = ManagementFactory.getMemoryMXBean().getHeapMemoryUsage().getUsed();
    long[] globals = jniGlobalReferences(new Class<?>[] {handlerClass, hookClass});
    return new VmCensus(resident(), heap, globals, descriptors());
  }

  /**
   * Garbage enough to go through the young generation several times over, so
   * that all of the heap's memory is in use before the resident memory is
   * read: a run's own garbage reaching parts of the heap that nothing had
   * touched before would otherwise show as growth.
   */
  private static void cycleThroughTheHeap() {
    long total = 2 * Runtime.getRuntime().maxMemory();
    byte[] chunk = null;
    for (long allocated = 0; allocated < total; allocated += 1 << 20) {
      chunk = new byte[1 << 20];
    }
    if (chunk != null && chunk.length == 0) {
      throw new AssertionError(); // keeps the allocations from being optimised away
    }
  }

  private static long resident() throws IOException {
    List<String> status = Files.readAllLines(Paths.get("/proc/self/status"));
    for (String line : status) {
      if (line.startsWith("VmRSS:")) {
        return Long.parseLong(line.replaceAll("[^0-9]", ""));
      }
    }
    return -1;
  }

  private static long descriptors() throws IOException {
    try (Stream<Path> open = Files.list(Paths.get("/proc/self/fd"))) {
      return open.count() - 1; // the listing's own descriptor
    }
  }

  /**
   * The library's global references are back where they were, exactly, and
   * all of the VM's but for the few the VM and the AWT may make meanwhile.
   */
  static void expectGlobalReferencesBack(VmCensus before, VmCensus after) {
    Checks.expect("global references can be counted before",
        before.globalReferences >= 0 && before.libraryReferences >= 0);
    Checks.expect("global references can be counted after",
        after.globalReferences >= 0 && after.libraryReferences >= 0);
    Checks.expectEquals("global references to handlers and hooks", before.libraryReferences,
        after.libraryReferences);
    Checks.expect("global references grew by " + (after.globalReferences - before.globalReferences),
        after.globalReferences <= before.globalReferences + VM_OWN_REFERENCES);
  }

  /** Every figure could be taken: one that could not (-1) would pass any "did not grow". */
  void expectTaken(String when) {
    Checks.expect("the figures could be taken " + when + ": " + describe(when, this, this),
        residentKilobytes > 0 && javaHeapBytes > 0 && globalReferences >= 0
            && libraryReferences >= 0 && fileDescriptors > 0);
  }

  /** "what: resident 51234 kB -> 51240 kB (+6), ..." */
  static String describe(String what, VmCensus before, VmCensus after) {
    return what + ": resident " + change(before.residentKilobytes, after.residentKilobytes, " kB")
        + ", Java heap after GC " + change(before.javaHeapBytes, after.javaHeapBytes, " B")
        + ", global references " + change(before.globalReferences, after.globalReferences, "")
        + " (to handlers and hooks "
        + change(before.libraryReferences, after.libraryReferences, "") + ")"
        + ", file descriptors " + change(before.fileDescriptors, after.fileDescriptors, "");
  }

  private static String change(long before, long after, String unit) {
    long delta = after - before;
    return before + unit + " -> " + after + unit + " (" + (delta >= 0 ? "+" : "") + delta + ")";
  }
}
