package strokelink.x11test;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.Container;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.FlowLayout;
import java.awt.Toolkit;
import java.awt.event.KeyEvent;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.locks.ReentrantReadWriteLock;
import javax.swing.JFrame;
import javax.swing.JPanel;
import strokelink.x11test.AppLifePart.Registration;

/**
 * An application's life, at random but from a seed, on the JDK's own AWT
 * with real keys: four threads register and unregister (new handlers and
 * ones registered already), register a frame and a panel inside it, show,
 * dispose and show again, move components to other frames, switch frames to
 * full screen and back, move the focus, let components and whole frames go
 * without unregistering, and have a plugin's class loader with a copy of the
 * library of its own register and then go. Keys are typed and held only at
 * checkpoints, where the four threads wait and the receivers are known.
 *
 * <p>At every checkpoint: each key typed reaches each registration meant
 * for it once (per copy of the library, the earliest registration of each
 * component from the focus owner up to its window, lightweight ones and the
 * first heavyweight), and no handler anything else; no call comes off the
 * event dispatch thread or after its unregistration returned; every press a
 * handler saw during a held key ends with a release; no exception comes out
 * of the application's calls or reaches an uncaught-exception handler. Every
 * few checkpoints and at the end: everything let go is collected, the
 * toolkit listener is gone once nothing is registered; at the end, the VM's
 * global references are back where they were. The VM runs with -Xcheck:jni
 * and its output is checked by the test runner.
 *
 * <p>The threads' choices come from the seed; how the threads interleave
 * does not, so a seed finds a fault again with a good chance, not surely.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType,
 * strokelink.testSupport (the census library), strokelink.seed (1),
 * strokelink.checkpoints (20), strokelink.burst (operations between
 * checkpoints, 24), strokelink.withoutLibrary (false: true runs the same
 * operations with the library's calls left out and nothing expected of
 * them, which tells what the AWT itself makes -Xcheck:jni report).
 */
public final class AppLifeFuzzer {
  private static final long SEED = Long.getLong("strokelink.seed", 1);
  private static final int CHECKPOINTS = Integer.getInteger("strokelink.checkpoints", 20);
  private static final int BURST = Integer.getInteger("strokelink.burst", 24);
  private static final boolean WITHOUT_LIBRARY = Boolean.getBoolean("strokelink.withoutLibrary");
  private static final int WORKERS = 4;
  private static final int MAX_FRAMES = 3;
  private static final int MAX_CHILDREN = 6;
  private static final int COLLECTION_EVERY = 4;
  /**
   * Components let go that the AWT itself may still hold (its focus and
   * input method state keeps the last few components and windows that had
   * the focus, past any flush found; seen without the library: one at a
   * time). A leak of the library's would keep every one let go, by the dozen.
   */
  private static final int AWT_KEEPS = 2;
  private static final String LOADER_OF = "the class loader of the plugin of ";
  /** The least time between a frame's showing and disposal (see ConcurrentRegistrationsTest). */
  private static final long PACE_MS = ConcurrentRegistrationsTest.AWT_PACE_MS;
  /** How long what was let go may take to be collected. */
  private static final long COLLECTION_MS = 3 * Keyboard.WAIT_MS;
  /** Keys by their XKB names; AC01..AC09 report 30..38. */
  private static final String[] KEYS = {
      "AC01", "AC02", "AC03", "AC04", "AC05", "AC06", "AC07", "AC08", "AC09"};
  /** Their Java key codes on a US layout. */
  private static final int[] JAVA_KEY_CODES = {KeyEvent.VK_A, KeyEvent.VK_S, KeyEvent.VK_D,
      KeyEvent.VK_F, KeyEvent.VK_G, KeyEvent.VK_H, KeyEvent.VK_J, KeyEvent.VK_K, KeyEvent.VK_L};

  private final Random random = new Random(SEED);
  /** Workers hold it shared for each operation; a checkpoint holds it alone. */
  private final ReentrantReadWriteLock quiet = new ReentrantReadWriteLock(true);
  private final LibraryCopy application;
  private final int listenersBefore;

  // The world; guarded by itself.
  private final List<AppLifePart> frames = new ArrayList<>();
  private final List<AppLifePart> children = new ArrayList<>();
  /** Handlers with registrations the application holds, and how many. */
  private final Map<AuditedHandler, Integer> liveHandlers = new IdentityHashMap<>();
  private final List<WeakReference<AuditedHandler>> allHandlers = new ArrayList<>();
  /** What the application let go, by name, to be collected. */
  private final Map<String, WeakReference<Object>> letGo = new HashMap<>();
  /** The components let go that each handler was registered on, by name. */
  private final Map<String, List<String>> droppedWith = new HashMap<>();
  private LibraryCopy plugin;
  private AppLifePart pluginPart;
  private boolean pluginChanging;
  /** Copies of the library plugins loaded since the census before (each unloaded again by the end). */
  private int pluginCopies;
  private int names;

  private final List<String> failures = Collections.synchronizedList(new ArrayList<>());
  private final List<String> log = Collections.synchronizedList(new ArrayList<>());
  private final AtomicLong operations = new AtomicLong();
  private volatile boolean stop;
  /** The key held through the burst under way, or null; main thread only. */
  private String heldKey;
  /** Handlers unregistered while a key was held: their press may stay unreleased. */
  private final Map<AuditedHandler, Boolean> unregisteredWhileHeld =
      Collections.synchronizedMap(new IdentityHashMap<>());
  private VmCensus censusBefore;
  /** Each handler's presses when the key was held; main thread only. */
  private final Map<AuditedHandler, Integer> pressesAtHold = new IdentityHashMap<>();
  private final KeyTargets keyTargets = KeyTargets.install();
  /** A frame outside the world that takes the focus before collections: the focus manager holds its focused window. */
  private JFrame anchor;

  private AppLifeFuzzer() throws Exception {
    application = LibraryCopy.application();
    listenersBefore = Toolkit.getDefaultToolkit().getAWTEventListeners().length;
  }

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    AppLifeFuzzer fuzzer = new AppLifeFuzzer();
    Thread.setDefaultUncaughtExceptionHandler((thread, e) -> fuzzer.fail(
        "uncaught on " + thread.getName() + ": " + e + " at " + firstFrames(e)));
    boolean passed = fuzzer.run();
    System.out.flush();
    System.exit(passed ? 0 : 1);
  }

  private boolean run() throws Exception {
    int checkpoint = 0;
    long started = System.currentTimeMillis();
    try {
      EventQueue.invokeAndWait(() -> {
        anchor = new JFrame("anchor");
        anchor.getContentPane().add(new Canvas());
        anchor.setSize(200, 100);
        anchor.setLocation(10, 450);
        anchor.setVisible(true);
      });
      for (int i = 0; i < 2; i++) {
        AppLifePart frame = newFrame();
        newChild(frame, true);
        newChild(frame, false);
        EventQueue.invokeAndWait(() -> frame.frame().setVisible(true));
      }
      List<Thread> workers = new ArrayList<>();
      for (int i = 0; i < WORKERS; i++) {
        Random choices = new Random(SEED * 1_000_003L + i);
        Thread worker = new Thread(() -> work(choices), "fuzz worker " + i);
        workers.add(worker);
      }
      for (Thread worker : workers) {
        worker.start();
      }
      try {
        for (checkpoint = 1; checkpoint <= CHECKPOINTS; checkpoint++) {
          awaitOperations((long) checkpoint * BURST);
          if (!quiet.writeLock().tryLock(3 * Keyboard.WAIT_MS, TimeUnit.MILLISECONDS)) {
            fail("the workers did not come to a stop:\n" + threadDump());
            break;
          }
          try {
            checkpoint(checkpoint);
          } finally {
            quiet.writeLock().unlock();
          }
          if (!failures.isEmpty()) {
            break;
          }
        }
      } finally {
        stop = true;
        for (Thread worker : workers) {
          worker.join(Keyboard.WAIT_MS);
          if (worker.isAlive()) {
            fail(worker.getName() + " did not stop:\n" + threadDump());
          }
        }
      }
      if (failures.isEmpty()) {
        end();
      }
    } catch (Throwable e) {
      fail(e + " at " + firstFrames(e));
    }
    long seconds = (System.currentTimeMillis() - started) / 1000;
    if (failures.isEmpty()) {
      System.out.println("PASS seed " + SEED + ": " + CHECKPOINTS + " checkpoints, "
          + operations.get() + " operations, " + seconds + " s");
      return true;
    }
    System.out.println("FAIL seed " + SEED + " at checkpoint " + checkpoint + " of " + CHECKPOINTS + " (" + seconds + " s):");
    synchronized (failures) {
      for (String failure : failures.subList(0, Math.min(failures.size(), 20))) {
        System.out.println("  " + failure);
      }
    }
    System.out.println("the operations since the checkpoint before:");
    synchronized (log) {
      for (String entry : log) {
        System.out.println("  " + entry);
      }
    }
    return false;
  }

  private void fail(String failure) {
    failures.add(failure);
  }

  private void awaitOperations(long count) throws Exception {
    long deadline = System.currentTimeMillis() + 4 * Keyboard.WAIT_MS;
    while (operations.get() < count && failures.isEmpty()) {
      if (System.currentTimeMillis() > deadline) {
        fail("the workers made no progress:\n" + threadDump());
        return;
      }
      Thread.sleep(10);
    }
  }

  // --- the workers --------------------------------------------------------------

  private void work(Random choices) {
    while (!stop) {
      quiet.readLock().lock();
      try {
        if (stop) {
          return;
        }
        operate(choices);
      } catch (Throwable e) {
        fail(Thread.currentThread().getName() + ": " + e + " at " + firstFrames(e));
        return;
      } finally {
        quiet.readLock().unlock();
      }
      operations.incrementAndGet();
    }
  }

  private void note(String what) {
    log.add(Thread.currentThread().getName() + ": " + what);
  }

  /** One operation, chosen by weight. */
  private void operate(Random choices) throws Exception {
    int pick = choices.nextInt(100);
    if (pick < 26) {
      register(choices);
    } else if (pick < 44) {
      unregister(choices);
    } else if (pick < 54) {
      changeWindow(choices, "show");
    } else if (pick < 62) {
      changeWindow(choices, "dispose");
    } else if (pick < 66) {
      changeWindow(choices, "full screen");
    } else if (pick < 74) {
      reparent(choices);
    } else if (pick < 82) {
      moveFocus(choices);
    } else if (pick < 88) {
      create(choices);
    } else if (pick < 92) {
      dropChild(choices);
    } else if (pick < 94) {
      dropFrame(choices);
    } else if (pick < 97) {
      changePlugin(choices);
    } else {
      Thread.sleep(choices.nextInt(20));
    }
  }

  private AppLifePart pick(Random choices, boolean framesToo, boolean childrenToo) {
    synchronized (this) {
      List<AppLifePart> candidates = new ArrayList<>();
      if (framesToo) {
        candidates.addAll(frames);
      }
      if (childrenToo) {
        candidates.addAll(children);
      }
      return candidates.isEmpty() ? null : candidates.get(choices.nextInt(candidates.size()));
    }
  }

  private AuditedHandler handlerFor(Random choices) {
    synchronized (this) {
      if (!liveHandlers.isEmpty() && choices.nextInt(3) == 0) {
        List<AuditedHandler> live = new ArrayList<>(liveHandlers.keySet());
        return live.get(choices.nextInt(live.size()));
      }
      AuditedHandler handler = new AuditedHandler("handler " + ++names);
      allHandlers.add(new WeakReference<>(handler));
      return handler;
    }
  }

  private void register(Random choices) {
    AppLifePart part = pick(choices, true, true);
    if (part == null) {
      return;
    }
    LibraryCopy library = application;
    synchronized (this) {
      if (part == pluginPart && choices.nextBoolean()) {
        library = plugin;
      }
    }
    AuditedHandler handler = handlerFor(choices);
    synchronized (part) {
      if (part.dropped) {
        return;
      }
      synchronized (this) {
        liveHandlers.merge(handler, 1, Integer::sum);
        handler.revive();
      }
      note("register " + part + " to " + handler.name
          + (library == application ? "" : " through the plugin"));
      if (!WITHOUT_LIBRARY) {
        library.register(part.component, handler);
      }
      part.registrations.add(new Registration(library, handler));
    }
  }

  private void unregister(Random choices) {
    AppLifePart part = pick(choices, true, true);
    if (part == null) {
      return;
    }
    synchronized (part) {
      if (part.dropped || part.registrations.isEmpty()) {
        return;
      }
      LibraryCopy library =
          part.registrations.get(choices.nextInt(part.registrations.size())).library;
      Registration first = part.earliest(library);
      note("unregister " + part + " (" + first.handler.name + ")");
      if (!WITHOUT_LIBRARY) {
        library.unregister(part.component);
      }
      part.registrations.remove(first);
      unregisteredWhileHeld.put(first.handler, true);
      letRegistrationGo(first.handler, true);
    }
  }

  /** The application holds one registration of the handler less. */
  private synchronized void letRegistrationGo(AuditedHandler handler, boolean unregistered) {
    int left = liveHandlers.merge(handler, -1, Integer::sum);
    if (left <= 0) {
      liveHandlers.remove(handler);
      if (unregistered) {
        handler.retire();
      }
    }
  }

  /** Runs the application's own AWT code on the event thread; what it throws is a failure. */
  private void onEventThread(String what, Runnable code) throws Exception {
    EventQueue.invokeAndWait(() -> {
      try {
        code.run();
      } catch (Throwable e) {
        fail("out of the application's " + what + ": " + e + " at " + firstFrames(e));
      }
    });
  }

  private void changeWindow(Random choices, String change) throws Exception {
    AppLifePart part = pick(choices, true, false);
    if (part == null) {
      return;
    }
    JFrame frame = part.frame();
    synchronized (part.windowChange) {
      long wait = part.lastWindowChange + PACE_MS - System.currentTimeMillis();
      if (wait > 0) {
        Thread.sleep(wait);
      }
      note(change + " " + part);
      switch (change) {
        case "show":
          onEventThread("setVisible(true)", () -> {
            if (!part.dropped) {
              frame.setLocation(part.home * 340 + 10, 10);
              frame.setVisible(true);
            }
          });
          break;
        case "dispose":
          if (choices.nextBoolean()) {
            try {
              frame.dispose(); // from this thread: the AWT runs it on the event thread
            } catch (Throwable e) {
              fail("out of the application's dispose(): " + e + " at " + firstFrames(e));
            }
          } else {
            onEventThread("dispose()", frame::dispose);
          }
          break;
        default:
          boolean[] showing = new boolean[1];
          onEventThread("full-screen switch", () -> {
            showing[0] = frame.isShowing();
            frame.dispose();
            frame.setUndecorated(!frame.isUndecorated());
          });
          Thread.sleep(PACE_MS);
          if (showing[0]) {
            onEventThread("setVisible(true)", () -> {
              if (!part.dropped) {
                frame.setVisible(true);
              }
            });
          }
      }
      part.lastWindowChange = System.currentTimeMillis();
    }
  }

  private void reparent(Random choices) throws Exception {
    AppLifePart child = pick(choices, false, true);
    AppLifePart to = pick(choices, true, false);
    if (child == null || to == null) {
      return;
    }
    note("move " + child + " to " + to);
    onEventThread("move to another frame", () -> {
      Container content = to.frame().getContentPane();
      Container from = child.component.getParent();
      if (child.dropped || to.dropped || from == content) {
        return;
      }
      if (from != null) {
        from.remove(child.component);
        from.validate();
      }
      content.add(child.component);
      to.frame().pack();
    });
  }

  private void moveFocus(Random choices) throws Exception {
    AppLifePart child = pick(choices, false, true);
    if (child == null) {
      return;
    }
    note("focus " + child);
    // Within the focused window: a request into another window waits for
    // that window's activation, which no window manager here brings, and
    // the AWT keeps the component meanwhile.
    onEventThread("requestFocusInWindow()", () -> {
      if (!child.dropped && child.component.isShowing()) {
        child.component.requestFocusInWindow();
      }
    });
  }

  private void create(Random choices) throws Exception {
    boolean frame;
    synchronized (this) {
      frame = frames.size() < MAX_FRAMES && (children.size() >= MAX_CHILDREN || choices.nextInt(3) == 0);
      if (!frame && children.size() >= MAX_CHILDREN) {
        return;
      }
    }
    if (frame) {
      note("new frame");
      newFrame();
    } else {
      AppLifePart in = pick(choices, true, false);
      if (in != null) {
        AppLifePart child = newChild(in, choices.nextBoolean());
        note("new " + child + " in " + in);
      }
    }
  }

  private AppLifePart newFrame() throws Exception {
    int home;
    String name;
    synchronized (this) {
      boolean[] taken = new boolean[MAX_FRAMES];
      for (AppLifePart frame : frames) {
        taken[frame.home] = true;
      }
      home = 0;
      while (home < MAX_FRAMES - 1 && taken[home]) {
        home++;
      }
      name = "frame " + ++names;
    }
    JFrame[] made = new JFrame[1];
    int x = 10 + 340 * home;
    EventQueue.invokeAndWait(() -> {
      made[0] = new JFrame(name);
      made[0].getContentPane().setLayout(new FlowLayout());
      made[0].setLocation(x, 10);
    });
    AppLifePart part = new AppLifePart(name, made[0], home);
    synchronized (this) {
      frames.add(part);
    }
    return part;
  }

  /** A canvas or a focusable Swing panel, added to the frame. */
  private AppLifePart newChild(AppLifePart in, boolean canvas) throws Exception {
    String name;
    synchronized (this) {
      name = (canvas ? "canvas " : "panel ") + ++names;
    }
    Component[] made = new Component[1];
    EventQueue.invokeAndWait(() -> {
      if (canvas) {
        made[0] = new Canvas();
      } else {
        JPanel panel = new JPanel();
        panel.setFocusable(true);
        made[0] = panel;
      }
      made[0].setPreferredSize(new Dimension(100, 70));
    });
    AppLifePart part = new AppLifePart(name, made[0], -1);
    onEventThread("add", () -> {
      if (!in.dropped) {
        in.frame().getContentPane().add(part.component);
        in.frame().pack();
      }
    });
    synchronized (this) {
      children.add(part);
    }
    return part;
  }

  private void dropChild(Random choices) throws Exception {
    AppLifePart child = pick(choices, false, true);
    if (child == null || child == pluginPartNow()) {
      return;
    }
    drop(child);
  }

  private synchronized AppLifePart pluginPartNow() {
    return pluginPart;
  }

  /** The application lets the child go, unregistering nothing. */
  private void drop(AppLifePart child) throws Exception {
    synchronized (child) {
      if (child.dropped) {
        return;
      }
      child.dropped = true;
    }
    note("let " + child + " go");
    onEventThread("remove", () -> {
      Container parent = child.component.getParent();
      if (parent != null) {
        parent.remove(child.component);
        parent.validate();
      }
    });
    forget(child);
  }

  private void dropFrame(Random choices) throws Exception {
    AppLifePart frame;
    synchronized (this) {
      if (frames.size() < 2) {
        return;
      }
      frame = frames.get(choices.nextInt(frames.size()));
    }
    synchronized (frame) {
      if (frame.dropped) {
        return;
      }
      frame.dropped = true;
    }
    note("let " + frame + " go, disposed, with what it holds");
    List<AppLifePart> inside = new ArrayList<>();
    // With its window changes: the AWT loses a dispose() called on another
    // thread while the event thread disposes the same frame (removing the
    // frame's events takes the other call's too, which then waits for good).
    synchronized (frame.windowChange) {
      onEventThread("dispose()", () -> {
        for (Component component : frame.frame().getContentPane().getComponents()) {
          AppLifePart child = partOf(component);
          if (child != null) {
            child.dropped = true;
            inside.add(child);
          }
        }
        frame.frame().dispose();
      });
    }
    forget(frame);
    for (AppLifePart child : inside) {
      forget(child);
    }
  }

  private synchronized AppLifePart partOf(Component component) {
    for (AppLifePart part : children) {
      if (part.component == component) {
        return part;
      }
    }
    for (AppLifePart part : frames) {
      if (part.component == component) {
        return part;
      }
    }
    return null;
  }

  /** The part is gone from the world; it, its handlers (unless held otherwise) and a plugin of its own are to be collected. */
  private void forget(AppLifePart part) {
    List<Registration> registrations;
    synchronized (part) {
      registrations = new ArrayList<>(part.registrations);
      part.registrations.clear();
    }
    synchronized (this) {
      frames.remove(part);
      children.remove(part);
      for (Registration registration : registrations) {
        letRegistrationGo(registration.handler, false);
        droppedWith.computeIfAbsent(registration.handler.name, name -> new ArrayList<>())
            .add(part.name);
      }
      letGo.put(part.name, new WeakReference<>(part.component));
      if (part == pluginPart) {
        if (plugin != application) {
          letGo.put(LOADER_OF + part.name, new WeakReference<>(plugin.loader));
        }
        plugin = null;
        pluginPart = null;
      }
    }
  }

  /** A plugin comes (its own copy of the library registers its own canvas) or goes. */
  private void changePlugin(Random choices) throws Exception {
    AppLifePart frame = pick(choices, true, false);
    boolean comes;
    synchronized (this) {
      if (pluginChanging || frame == null) {
        return;
      }
      pluginChanging = true;
      comes = plugin == null;
    }
    try {
      if (comes) {
        LibraryCopy copy = WITHOUT_LIBRARY ? application : LibraryCopy.load("plugin");
        synchronized (this) {
          pluginCopies++;
        }
        AppLifePart canvas = newChild(frame, true);
        AuditedHandler handler = handlerFor(choices);
        synchronized (canvas) {
          synchronized (this) {
            liveHandlers.merge(handler, 1, Integer::sum);
            handler.revive();
            plugin = copy;
            pluginPart = canvas;
          }
          note("a plugin comes and registers " + canvas + " to " + handler.name);
          if (!WITHOUT_LIBRARY) {
            copy.register(canvas.component, handler);
          }
          canvas.registrations.add(new Registration(copy, handler));
        }
      } else {
        note("the plugin goes");
        drop(pluginPartNow());
      }
    } finally {
      synchronized (this) {
        pluginChanging = false;
      }
    }
  }

  // --- checkpoints ----------------------------------------------------------------

  private void checkpoint(int number) throws Exception {
    EventQueue.invokeAndWait(() -> {});
    String released = heldKey;
    if (heldKey != null) {
      releaseHeldKey();
    }
    List<AppLifePart> targets = targets();
    int typings = targets.isEmpty() ? 0 : 1 + random.nextInt(3);
    if (targets.isEmpty()) {
      checkNothingReported(released);
    }
    for (int i = 0; i < typings && failures.isEmpty(); i++) {
      typeAndCheck(targets.get(random.nextInt(targets.size())), i == 0 ? released : null);
      if (i == 0 && released != null) {
        checkHeldKeysReleased(released);
      }
    }
    collectFaults();
    // Neither may keep a handler from its collection.
    unregisteredWhileHeld.clear();
    pressesAtHold.clear();
    if (failures.isEmpty() && number == 1) {
      unregisterAll();
      takeCensusBefore();
    }
    if (failures.isEmpty() && number % COLLECTION_EVERY == 0) {
      checkCollected();
    }
    if (failures.isEmpty() && !targets.isEmpty() && random.nextBoolean()) {
      hold(targets.get(random.nextInt(targets.size())));
    }
    if (failures.isEmpty()) {
      log.clear();
    }
  }

  /** Releases the held key and waits for its release, wherever the focus is now. */
  private void releaseHeldKey() throws Exception {
    keyTargets.clear();
    Keyboard.type("-" + heldKey);
    if (keyTargets.awaitRelease(JAVA_KEY_CODES[codeOf(heldKey) - 30]) == null) {
      note("checkpoint: the release of " + heldKey + " went nowhere");
    }
    keyTargets.clear();
    heldKey = null;
    EventQueue.invokeAndWait(() -> {});
  }

  /** Showing canvases and panels. */
  private List<AppLifePart> targets() throws Exception {
    List<AppLifePart> targets = new ArrayList<>();
    List<AppLifePart> all;
    synchronized (this) {
      all = new ArrayList<>(children);
    }
    EventQueue.invokeAndWait(() -> {
      for (AppLifePart part : all) {
        if (part.component.isShowing()) {
          targets.add(part);
        }
      }
    });
    return targets;
  }

  private List<AuditedHandler> reachableHandlers() {
    List<AuditedHandler> reachable = new ArrayList<>();
    synchronized (this) {
      for (WeakReference<AuditedHandler> reference : allHandlers) {
        AuditedHandler handler = reference.get();
        if (handler != null) {
          reachable.add(handler);
        }
      }
    }
    return reachable;
  }

  /** The handlers a key dispatched to the component goes to, each as often as it should. */
  private Map<AuditedHandler, Integer> receivers(Component target) throws Exception {
    List<Component> chain = new ArrayList<>();
    EventQueue.invokeAndWait(() -> {
      for (Component c = target; c != null; c = c.getParent()) {
        chain.add(c);
        if (!c.isLightweight()) {
          break;
        }
      }
    });
    Map<AuditedHandler, Integer> receivers = new IdentityHashMap<>();
    if (WITHOUT_LIBRARY) {
      return receivers;
    }
    LibraryCopy pluginNow;
    synchronized (this) {
      pluginNow = plugin;
    }
    for (Component component : chain) {
      AppLifePart part = partOf(component);
      if (part == null) {
        continue;
      }
      for (LibraryCopy library : new LibraryCopy[] {application, pluginNow}) {
        Registration earliest = library != null ? part.earliest(library) : null;
        if (earliest != null) {
          receivers.merge(earliest.handler, 1, Integer::sum);
        }
      }
    }
    return receivers;
  }

  /**
   * Brings the target's window to the front and gives the target the focus,
   * as far as it goes: the checks follow where the keys actually went.
   */
  private void focusOn(Component target) throws Exception {
    try {
      JFrame frame = (JFrame) javax.swing.SwingUtilities.getWindowAncestor(target);
      if (frame != null) {
        Keyboard.await(frame.getTitle() + " is showing", frame::isShowing);
      }
      if (frame != null && !frame.isFocused()) {
        EventQueue.invokeAndWait(frame::toFront);
        Keyboard.click(target);
        Keyboard.await(frame.getTitle() + " is focused", frame::isFocused);
      }
      Keyboard.focus(target);
    } catch (AssertionError e) {
      note("checkpoint: " + e.getMessage() + " did not happen");
    }
  }

  private void typeAndCheck(AppLifePart target, String released) throws Exception {
    focusOn(target.component);
    String key = KEYS[random.nextInt(KEYS.length)];
    while (key.equals(released)) {
      key = KEYS[random.nextInt(KEYS.length)];
    }
    int javaCode = JAVA_KEY_CODES[codeOf(key) - 30];
    keyTargets.clear();
    Keyboard.type(key);
    Component pressedIn = keyTargets.awaitPress(javaCode);
    Component releasedIn = keyTargets.awaitRelease(javaCode);
    keyTargets.clear();
    EventQueue.invokeAndWait(() -> {});
    Map<AuditedHandler, Integer> receivers;
    if (pressedIn != null && pressedIn == releasedIn) {
      receivers = receivers(pressedIn);
    } else {
      // The focus moved within the stroke, or no window had it: the key's
      // receivers are not known. Its events are let go unchecked.
      note("checkpoint: " + key + " pressed in " + pressedIn + ", released in " + releasedIn);
      receivers = null;
    }
    pressedIn = null;
    releasedIn = null;
    String code = String.valueOf(codeOf(key));
    String heldCode = released != null ? String.valueOf(codeOf(released)) : null;
    for (AuditedHandler handler : reachableHandlers()) {
      int presses = 0;
      int releases = 0;
      List<String> other = new ArrayList<>();
      String events = handler.takeEvents();
      for (String event : events.isEmpty() ? new String[0] : events.split(" ")) {
        if (event.substring(1).equals(code)) {
          if (event.charAt(0) == 'P') {
            presses++;
          } else {
            releases++;
          }
        } else if (!event.substring(1).equals(heldCode)) {
          other.add(event);
        }
      }
      int expected = receivers != null ? receivers.getOrDefault(handler, 0) : -1;
      if (receivers == null ? !other.isEmpty()
                            : presses != expected || releases != expected || !other.isEmpty()) {
        fail(key + " typed into " + target + ": " + handler.name + " should have had "
            + expected + " press(es) and release(s) of " + code + ", had <" + events + ">"
            + " (receivers: " + names(receivers) + "; registrations of the parts on the way: "
            + registrationsOnTheWay(target) + ")");
      }
    }
  }

  private String registrationsOnTheWay(AppLifePart target) throws Exception {
    List<String> found = new ArrayList<>();
    EventQueue.invokeAndWait(() -> {
      for (Component c = target.component; c != null; c = c.getParent()) {
        AppLifePart part = partOf(c);
        if (part != null) {
          List<String> handlers = new ArrayList<>();
          synchronized (part) {
            for (Registration registration : part.registrations) {
              handlers.add(registration.handler.name
                  + (registration.library == application ? "" : " (plugin)"));
            }
          }
          found.add(part + " " + handlers);
        }
        if (!c.isLightweight()) {
          break;
        }
      }
    });
    return found.toString();
  }

  private static String names(Map<AuditedHandler, Integer> handlers) {
    List<String> names = new ArrayList<>();
    for (Map.Entry<AuditedHandler, Integer> entry : handlers.entrySet()) {
      names.add(entry.getKey().name + " x" + entry.getValue());
    }
    return names.toString();
  }

  private static int codeOf(String key) {
    return 30 + java.util.Arrays.asList(KEYS).indexOf(key);
  }

  /** With no showing target to type into: nothing but the held key's events came meanwhile. */
  private void checkNothingReported(String released) throws Exception {
    EventQueue.invokeAndWait(() -> {});
    String heldCode = released != null ? String.valueOf(codeOf(released)) : null;
    for (AuditedHandler handler : reachableHandlers()) {
      String events = handler.takeEvents();
      for (String event : events.isEmpty() ? new String[0] : events.split(" ")) {
        if (!event.substring(1).equals(heldCode)) {
          fail(handler.name + " was called with no key typed: <" + events + ">");
          break;
        }
      }
    }
  }

  /**
   * Every press of the held key a handler saw ended with a release, but for
   * handlers unregistered meanwhile (unregistration reports nothing).
   */
  private void checkHeldKeysReleased(String key) {
    short code = (short) codeOf(key);
    for (AuditedHandler handler : reachableHandlers()) {
      boolean pressedMeanwhile = handler.presses() > pressesAtHold.getOrDefault(handler, 0);
      if (pressedMeanwhile && handler.heldKeys().contains(code)
          && !unregisteredWhileHeld.containsKey(handler)) {
        fail(handler.name + " was left with " + code + " pressed");
      }
    }
    pressesAtHold.clear();
  }

  private void collectFaults() {
    for (AuditedHandler handler : reachableHandlers()) {
      for (String fault : handler.takeFaults()) {
        fail(fault);
      }
    }
  }

  /** Presses a key in the target and leaves it down through the next burst. */
  private void hold(AppLifePart target) throws Exception {
    focusOn(target.component);
    String key = KEYS[random.nextInt(KEYS.length)];
    pressesAtHold.clear();
    for (AuditedHandler handler : reachableHandlers()) {
      pressesAtHold.put(handler, handler.presses());
    }
    keyTargets.clear();
    Keyboard.type("+" + key);
    heldKey = key;
    Component pressedIn = keyTargets.awaitPress(JAVA_KEY_CODES[codeOf(key) - 30]);
    keyTargets.clear();
    EventQueue.invokeAndWait(() -> {});
    if (pressedIn == null) {
      note("checkpoint: " + key + " held, and its press went nowhere");
      return;
    }
    Map<AuditedHandler, Integer> receivers = receivers(pressedIn);
    pressedIn = null;
    for (AuditedHandler handler : reachableHandlers()) {
      boolean pressed = handler.presses() > pressesAtHold.getOrDefault(handler, 0);
      if (pressed != receivers.containsKey(handler)) {
        fail(key + " held in " + target + ": " + handler.name
            + (pressed ? " had its press, meant for " : " missed its press, meant for ")
            + names(receivers));
      }
    }
    note("checkpoint: " + key + " held in " + target);
  }

  /** Unregisters every registration the application holds, through its own copy. */
  private void unregisterAll() {
    List<AppLifePart> all;
    synchronized (this) {
      all = new ArrayList<>(frames);
      all.addAll(children);
    }
    for (AppLifePart part : all) {
      synchronized (part) {
        while (!part.registrations.isEmpty()) {
          Registration first = part.registrations.get(0);
          Registration earliest = part.earliest(first.library);
          if (!WITHOUT_LIBRARY) {
            first.library.unregister(part.component);
          }
          part.registrations.remove(earliest);
          letRegistrationGo(earliest.handler, true);
        }
      }
    }
  }

  private void takeCensusBefore() throws Exception {
    if (WITHOUT_LIBRARY) {
      return;
    }
    try {
      Class.forName("wyvra.gui.tessel.keyboard.AwtKeyHook", false,
          wyvra.gui.tessel.keyboard.NativeLibrary.class.getClassLoader());
    } catch (ClassNotFoundException e) {
      fail("the first burst made no registration through the application's library");
      return;
    }
    censusBefore = VmCensus.takeCounts(AuditedHandler.class);
    synchronized (this) {
      pluginCopies = 0;
    }
  }

  /** Everything let go is collected; with nothing registered, the toolkit listener is gone. */
  private void checkCollected() throws Exception {
    List<String> kept = stillThere();
    long deadline = System.currentTimeMillis() + COLLECTION_MS;
    while (!unexplained(kept).isEmpty() && System.currentTimeMillis() < deadline) {
      passFocusOn();
      for (int i = 0; i < 10 && !unexplained(kept).isEmpty(); i++) {
        EventQueue.invokeAndWait(() -> {});
        System.gc();
        Thread.sleep(50);
        kept = stillThere();
      }
    }
    if (!unexplained(kept).isEmpty()) {
      fail("not collected " + COLLECTION_MS / 1000 + " s after the application let them go: "
          + kept);
    } else if (!kept.isEmpty()) {
      note("checkpoint: kept (by the AWT, as far as can be told): " + kept);
    }
    boolean registered;
    synchronized (this) {
      registered = !liveHandlers.isEmpty();
    }
    int listeners = Toolkit.getDefaultToolkit().getAWTEventListeners().length;
    if (!registered && unexplained(kept).isEmpty() && listeners != listenersBefore) {
      fail("with nothing registered, " + (listeners - listenersBefore)
          + " toolkit listener(s) more than before the first registration");
    }
  }

  /**
   * The AWT itself keeps, for a while, the last window that had the focus,
   * the last one disposed, the components of the last focus traversal cycle
   * and of focus requests still pending: a passing frame takes the focus,
   * moves it between its panels and goes, and the anchor takes the focus.
   */
  private void passFocusOn() throws Exception {
    JFrame[] passing = new JFrame[1];
    EventQueue.invokeAndWait(() -> {
      passing[0] = new JFrame("passing");
      passing[0].getContentPane().setLayout(new FlowLayout());
      for (int i = 0; i < 2; i++) {
        JPanel panel = new JPanel();
        panel.setFocusable(true);
        panel.setPreferredSize(new Dimension(80, 60));
        passing[0].getContentPane().add(panel);
      }
      passing[0].pack();
      passing[0].setLocation(300, 450);
      passing[0].setVisible(true);
    });
    focusOn(passing[0].getContentPane().getComponent(0));
    EventQueue.invokeAndWait(() -> passing[0].getContentPane().getComponent(0).transferFocus());
    try {
      Keyboard.await("the passing frame's second panel has the focus",
          passing[0].getContentPane().getComponent(1)::isFocusOwner);
    } catch (AssertionError e) {
      note("checkpoint: " + e.getMessage() + " did not happen");
    }
    EventQueue.invokeAndWait(passing[0]::dispose);
    passing[0] = null;
    focusOn(anchor.getContentPane().getComponent(0));
  }

  /**
   * What is kept that the AWT's own keeping does not explain: more than
   * AWT_KEEPS components, and any handler or plugin loader that no kept
   * component holds.
   */
  private synchronized List<String> unexplained(List<String> kept) {
    List<String> components = new ArrayList<>();
    for (String name : kept) {
      if (letGo.containsKey(name) && !name.startsWith(LOADER_OF)) {
        components.add(name);
      }
    }
    if (components.size() > AWT_KEEPS) {
      return kept;
    }
    List<String> unexplained = new ArrayList<>();
    for (String name : kept) {
      if (components.contains(name)) {
        continue;
      }
      boolean heldByKept = name.startsWith(LOADER_OF)
          ? components.contains(name.substring(LOADER_OF.length()))
          : !Collections.disjoint(droppedWith.getOrDefault(name, List.of()), components);
      if (!heldByKept) {
        unexplained.add(name);
      }
    }
    return unexplained;
  }

  /** What was let go and is still there; handlers no registration the application holds keeps. */
  private synchronized List<String> stillThere() {
    List<String> kept = new ArrayList<>();
    for (Map.Entry<String, WeakReference<Object>> entry : letGo.entrySet()) {
      if (entry.getValue().get() != null) {
        kept.add(entry.getKey());
      }
    }
    for (WeakReference<AuditedHandler> reference : allHandlers) {
      AuditedHandler handler = reference.get();
      if (handler != null && !liveHandlers.containsKey(handler)) {
        kept.add(handler.name);
      }
    }
    return kept;
  }

  /** The application ends: unregisters what it holds, lets every window go, and the checks of the end. */
  private void end() throws Exception {
    if (heldKey != null) {
      releaseHeldKey();
    }
    unregisteredWhileHeld.clear();
    pressesAtHold.clear();
    unregisterAll();
    List<AppLifePart> all;
    synchronized (this) {
      all = new ArrayList<>(children);
      all.addAll(frames);
    }
    for (AppLifePart part : all) {
      if (part.isFrame()) {
        synchronized (part) {
          part.dropped = true;
        }
        synchronized (part.windowChange) {
          onEventThread("dispose()", part.frame()::dispose);
        }
        forget(part);
      } else {
        drop(part);
      }
    }
    all.clear();
    EventQueue.invokeAndWait(() -> {});
    collectFaults();
    checkCollected();
    int listeners = Toolkit.getDefaultToolkit().getAWTEventListeners().length;
    if (listeners != listenersBefore) {
      fail("at the end, " + (listeners - listenersBefore) + " toolkit listener(s) more than before");
    }
    if (censusBefore != null && failures.isEmpty()) {
      VmCensus after = VmCensus.takeCounts(AuditedHandler.class);
      System.out.println(VmCensus.describe("the run", censusBefore, after));
      try {
        VmCensus.expectGlobalReferencesBack(censusBefore, after);
      } catch (AssertionError e) {
        synchronized (this) {
          fail(e.getMessage() + ", with " + pluginCopies
              + " plugin copies of the library loaded and let go meanwhile");
        }
      }
    }
  }

  // --- reports ----------------------------------------------------------------------

  private static String firstFrames(Throwable e) {
    StackTraceElement[] trace = e.getStackTrace();
    StringBuilder frames = new StringBuilder();
    for (int i = 0; i < Math.min(trace.length, 6); i++) {
      frames.append(i > 0 ? " < " : "").append(trace[i]);
    }
    return frames.toString();
  }

  private static String threadDump() {
    StringBuilder dump = new StringBuilder();
    for (Map.Entry<Thread, StackTraceElement[]> entry : Thread.getAllStackTraces().entrySet()) {
      dump.append("  thread ").append(entry.getKey().getName()).append('\n');
      for (StackTraceElement frame : entry.getValue()) {
        dump.append("    at ").append(frame).append('\n');
      }
    }
    return dump.toString();
  }
}
