package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.FlowLayout;
import java.awt.Frame;
import java.awt.GridLayout;
import java.awt.Panel;
import java.awt.event.FocusAdapter;
import java.awt.event.FocusEvent;
import java.awt.event.KeyEvent;
import java.awt.event.KeyListener;
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.lang.ref.WeakReference;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The JDK's own AWT (XToolkit, no Xt) on a real X server: real key presses,
 * typed by the xkb_type tool through XTest, must reach the handler of a
 * registered component with the codes of the XFree86 keycode numbering,
 * whatever numbering the server uses, while the application's own
 * KeyListener still gets every key.
 *
 * <p>System properties: strokelink.library (libstrokelink.so),
 * strokelink.xkbType (the xkb_type tool), strokelink.keycodes (evdev or
 * xfree86: the numbering the server is expected to use), optionally
 * strokelink.awtPath.keys (a comma-separated subset of the key names of
 * {@link #CODES}, all of them by default), strokelink.awtPath.graceMillis
 * (how long to wait for events that should not come) and
 * strokelink.checkTimeoutSeconds.
 */
public final class AwtPathTest {
  /** XKB key name to the code the handler gets: its XFree86 keycode - 8. */
  private static final Map<String, Integer> CODES = new LinkedHashMap<>();

  static {
    String[] table = {"AC01 30", "RTRN 28", "TAB 15", "ESC 1", "LCTL 29", "RCTL 101", "RALT 105",
        "KPEN 100", "KPDV 104", "HOME 89", "END 95", "PGUP 91", "PGDN 97", "UP 90", "DOWN 96",
        "LEFT 92", "RGHT 94", "INS 98", "DELE 99", "PAUS 102", "PRSC 103", "LWIN 107", "MENU 109",
        "LSGT 86"};
    for (String entry : table) {
      String[] nameAndCode = entry.split(" ");
      CODES.put(nameAndCode[0], Integer.valueOf(nameAndCode[1]));
    }
  }

  private static final int TABLE_SIZE = 200;
  private static final long GRACE_MS = Long.getLong("strokelink.awtPath.graceMillis", 300);
  /**
   * How long typed keys and focus changes may take to arrive: a tenth of a
   * check's time, so that a check that waits several times in vain still
   * reports its failure, and at least 10 s.
   */
  private static final long WAIT_MS =
      Math.max(10_000, 100 * Long.getLong("strokelink.checkTimeoutSeconds", 60));

  private static List<String> keys;
  private static String typingTool;
  private static String numbering;

  private static Frame canvasFrame;
  private static Canvas canvas;
  private static final KeyLog canvasLog = new KeyLog();

  private static Frame panelFrame;
  private static Panel panel;
  private static KeyTarget child;
  private static final KeyLog childLog = new KeyLog();

  public static void main(String[] args) throws Exception {
    typingTool = System.getProperty("strokelink.xkbType");
    numbering = System.getProperty("strokelink.keycodes");
    expect("strokelink.xkbType and strokelink.keycodes are set",
        typingTool != null && numbering != null);
    keys = selectedKeys();

    EventQueue.invokeAndWait(AwtPathTest::showCanvasFrame);
    waitUntilShowing(canvas);
    // The library finds the runtime's libjawt.so beside its libawt.so itself.
    System.load(System.getProperty("strokelink.library"));

    Checks checks = new Checks();
    checks.add("canvas", AwtPathTest::canvasGetsEveryKey);
    checks.add("unregistration", AwtPathTest::unregistration);
    checks.add("doubleRegistration", AwtPathTest::doubleRegistration);
    checks.add("manyRegistrations", AwtPathTest::manyRegistrations);
    checks.add("lightweightChild", AwtPathTest::lightweightChild);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(canvasFrame::dispose);
    System.exit(passed ? 0 : 1);
  }

  private static List<String> selectedKeys() {
    String selection = System.getProperty("strokelink.awtPath.keys");
    if (selection == null) {
      return new ArrayList<>(CODES.keySet());
    }
    List<String> selected = Arrays.asList(selection.split(","));
    for (String name : selected) {
      expect("strokelink.awtPath.keys: " + name + " is in the table", CODES.containsKey(name));
    }
    return selected;
  }

  // One frame shown at a time: without a window manager XToolkit activates
  // a newly shown frame later, by itself, and would take the focus from the
  // other one whenever that happens.
  private static void showCanvasFrame() {
    canvasFrame = new Frame("strokelink canvas");
    canvas = new Canvas();
    canvas.setSize(200, 100);
    // Tab is a focus traversal key: AWT's focus manager would consume it
    // before the canvas's KeyListener. With traversal keys disabled the
    // listener gets Tab like any other key; the lightweight check keeps
    // them enabled.
    canvas.setFocusTraversalKeysEnabled(false);
    canvas.addKeyListener(canvasLog);
    canvasFrame.add(canvas);
    canvasFrame.pack();
    canvasFrame.setLocation(0, 0);
    canvasFrame.setVisible(true);
  }

  private static void showPanelFrame() {
    panelFrame = new Frame("strokelink panel");
    panel = new Panel(new FlowLayout());
    child = new KeyTarget();
    child.addKeyListener(childLog);
    panel.add(child);
    panelFrame.add(panel);
    panelFrame.pack();
    panelFrame.setLocation(300, 0);
    panelFrame.setVisible(true);
  }

  private static void waitUntilShowing(Component component) throws InterruptedException {
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (!component.isShowing() && System.currentTimeMillis() < deadline) {
      Thread.sleep(20);
    }
    expect(component.getName() + " is showing", component.isShowing());
  }

  private static void canvasGetsEveryKey() throws Exception {
    focus(canvas);
    EdtCheckingHandler handler = new EdtCheckingHandler();
    Watched reported = new Watched(handler::takeEvents);
    register(canvas, handler);
    try {
      List<Integer> keycodes = typeAndWait(keys, canvasLog, 2 * keys.size(), reported);
      expectEquals("the canvas's KeyListener (X keycode - 8 of each event)",
          pressesAndReleases(minus8(keycodes)), canvasLog.taken());
      expectEquals("the handler", pressesAndReleases(codesOf(keys)), reported.got());
      expect("the handler is called on the event dispatch thread only", handler.calledOnEdtOnly());
    } finally {
      unregister(canvas);
    }
  }

  // Tab stays a focus traversal key here: AWT takes it before the child's
  // KeyListener, and the handler must still get it.
  private static void lightweightChild() throws Exception {
    EventQueue.invokeAndWait(AwtPathTest::showPanelFrame);
    try {
      waitUntilShowing(child);
      expect("the panel is heavyweight, its child lightweight",
          !panel.isLightweight() && child.isLightweight());
      focus(child);
      RecordingHandler handler = new RecordingHandler();
      Watched reported = new Watched(handler::takeEvents);
      register(panel, handler);
      List<Integer> keycodes;
      try {
        List<String> untraversed = new ArrayList<>(keys);
        untraversed.remove("TAB");
        keycodes = typeAndWait(keys, childLog, 2 * untraversed.size(), reported);
      } finally {
        unregister(panel);
      }
      List<Integer> expectedLog = minus8(keycodes);
      if (keys.contains("TAB")) {
        expectedLog.remove(keys.indexOf("TAB"));
      }
      expectEquals("the child's KeyListener (no Tab: focus traversal took it)",
          pressesAndReleases(expectedLog), childLog.taken());
      expectEquals("the panel's handler", pressesAndReleases(codesOf(keys)), reported.got());
      expect("the child still has the focus", child.isFocusOwner());
    } finally {
      EventQueue.invokeAndWait(panelFrame::dispose);
    }
  }

  private static void unregistration() throws Exception {
    focus(canvas);
    expect("unregistration releases the handler", collected(registerTypeAndUnregister()));
  }

  private static WeakReference<Object> registerTypeAndUnregister() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    try {
      Watched registered = new Watched(handler::takeEvents);
      typeAndWait(List.of("AC01"), canvasLog, 2, registered);
      expectEquals("registered", "P30 R30", registered.got());
      expectEquals("the KeyListener, registered", 2, tokens(canvasLog.taken()));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(canvas, new Object()); // found by the component
    }
    Watched unregistered = new Watched(handler::takeEvents);
    typeAndWait(List.of("AC01", "RCTL"), canvasLog, 4, unregistered);
    expectEquals("unregistered", "", unregistered.got());
    expectEquals("the KeyListener, unregistered", 4, tokens(canvasLog.taken()));
    return new WeakReference<>(handler);
  }

  private static void doubleRegistration() throws Exception {
    focus(canvas);
    RecordingHandler first = new RecordingHandler();
    RecordingHandler second = new RecordingHandler();
    register(canvas, first);
    register(canvas, second);
    int registrations = 2;
    String[][] steps = {
        // what, first gets, second gets; one unregistration after each step
        {"both registered", "P30 R30", ""},
        {"after one unregistration", "", "P30 R30"},
        {"after two unregistrations", "", ""},
    };
    try {
      for (String[] step : steps) {
        Watched toFirst = new Watched(first::takeEvents);
        Watched toSecond = new Watched(second::takeEvents);
        typeAndWait(List.of("AC01"), canvasLog, 2, toFirst, toSecond);
        expectEquals(step[0] + ": the first handler", step[1], toFirst.got());
        expectEquals(step[0] + ": the second handler", step[2], toSecond.got());
        expectEquals(step[0] + ": the KeyListener", 2, tokens(canvasLog.taken()));
        unregister(canvas);
        registrations--;
      }
    } finally {
      for (; registrations > 0; registrations--) {
        unregister(canvas);
      }
    }
  }

  // Registration needs the component's native window only, so 200
  // registrations are made for the canvases of a frame that is packed and
  // never shown (the library once stopped at 100); one more is made on the
  // shown canvas, to type on it.
  private static void manyRegistrations() throws Exception {
    focus(canvas);
    Frame tableFrame = new Frame("strokelink table");
    Canvas[] components = new Canvas[TABLE_SIZE];
    RecordingHandler[] handlers = new RecordingHandler[TABLE_SIZE];
    EventQueue.invokeAndWait(() -> {
      tableFrame.setLayout(new GridLayout(10, 20));
      for (int i = 0; i < TABLE_SIZE; i++) {
        components[i] = new Canvas();
        components[i].setSize(4, 4);
        tableFrame.add(components[i]);
      }
      tableFrame.pack();
    });
    try {
      int registered = 0;
      try {
        for (; registered < TABLE_SIZE; registered++) {
          expect("table canvas " + registered + " is displayable",
              components[registered].isDisplayable());
          handlers[registered] = new RecordingHandler();
          register(components[registered], handlers[registered]);
        }
        registerOneMore();
      } finally {
        unregister(canvas);
        for (int i = 0; i < registered; i++) {
          unregister(components[i]);
        }
      }

      RecordingHandler afterwards = new RecordingHandler();
      register(canvas, afterwards);
      Watched reported = new Watched(afterwards::takeEvents);
      try {
        typeAndWait(List.of("AC01"), canvasLog, 2, reported);
      } finally {
        unregister(canvas);
      }
      expectEquals("a registration after the others ended", "P30 R30", reported.got());
      expectEquals("the KeyListener, others ended", 2, tokens(canvasLog.taken()));
      StringBuilder rest = new StringBuilder();
      for (RecordingHandler handler : handlers) {
        rest.append(handler.takeEvents());
      }
      expectEquals("the table's handlers, whose canvases got no key", "", rest.toString());
    } finally {
      EventQueue.invokeAndWait(tableFrame::dispose);
    }
  }

  private static void registerOneMore() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    Watched reported = new Watched(handler::takeEvents);
    typeAndWait(List.of("AC01"), canvasLog, 2, reported);
    expectEquals("the 201st handler", "P30 R30", reported.got());
    expectEquals("the KeyListener, 201 registrations", 2, tokens(canvasLog.taken()));
  }

  private static void register(Component component, Object handler) {
    NativeLibrary.registerKeyEventHandler(component, handler);
  }

  private static void unregister(Component component) {
    NativeLibrary.unregisterKeyEventHandler(component, null);
  }

  /**
   * Gives the component the keyboard focus. There is no window manager:
   * XToolkit activates a newly shown frame by itself, later, so the request
   * is repeated until the focus arrives.
   */
  private static void focus(Component component) throws Exception {
    CountDownLatch gained = new CountDownLatch(1);
    FocusAdapter listener = new FocusAdapter() {
      @Override
      public void focusGained(FocusEvent e) {
        gained.countDown();
      }
    };
    component.addFocusListener(listener);
    try {
      long deadline = System.currentTimeMillis() + WAIT_MS;
      do {
        EventQueue.invokeAndWait(() -> {
          if (component.isFocusOwner()) {
            gained.countDown();
          } else {
            component.requestFocus();
          }
        });
      } while (!gained.await(500, TimeUnit.MILLISECONDS) && System.currentTimeMillis() < deadline);
      expect(component.getClass().getSimpleName() + " has the focus", gained.getCount() == 0);
    } finally {
      component.removeFocusListener(listener);
    }
    // Whatever came before is not what the check types.
    EventQueue.invokeAndWait(() -> {});
    canvasLog.taken();
    childLog.taken();
  }

  /**
   * Types the keys with xkb_type, waits until the key log has its count of
   * events, then a grace period so that events that should not come would
   * have come, and collects what each watched source got. Handlers are
   * called on the event dispatch thread while the key event is dispatched,
   * as the KeyListener is, so the key log is what is waited for. Returns the
   * keycodes the server gave the keys.
   */
  private static List<Integer> typeAndWait(
      List<String> names, KeyLog log, int logEvents, Watched... watched) throws Exception {
    List<Integer> keycodes = runTypingTool(names);
    log.awaitEvents(logEvents, System.currentTimeMillis() + WAIT_MS);
    Thread.sleep(GRACE_MS);
    EventQueue.invokeAndWait(() -> {});
    for (Watched source : watched) {
      source.drain();
    }
    return keycodes;
  }

  private static final Pattern TOOL_LINE = Pattern.compile("(\\S+) (\\d+)");

  private static List<Integer> runTypingTool(List<String> names) throws Exception {
    List<String> command = new ArrayList<>(List.of(typingTool, "--expect-numbering", numbering));
    command.addAll(names);
    Process tool =
        new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT).start();
    String output = readAll(tool.getInputStream());
    expect("xkb_type finished", tool.waitFor(WAIT_MS, TimeUnit.MILLISECONDS));
    expectEquals("xkb_type's exit status (" + command + ")", 0, tool.exitValue());
    List<Integer> keycodes = new ArrayList<>();
    for (String line : output.split("\n")) {
      Matcher matcher = TOOL_LINE.matcher(line);
      expect("xkb_type's line: " + line, matcher.matches());
      expectEquals("xkb_type's key", names.get(keycodes.size()), matcher.group(1));
      keycodes.add(Integer.valueOf(matcher.group(2)));
    }
    expectEquals("keys typed", names.size(), keycodes.size());
    return keycodes;
  }

  private static String readAll(InputStream stream) throws Exception {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    stream.transferTo(bytes);
    return bytes.toString(StandardCharsets.US_ASCII);
  }

  private static List<Integer> codesOf(List<String> names) {
    List<Integer> codes = new ArrayList<>();
    for (String name : names) {
      codes.add(CODES.get(name));
    }
    return codes;
  }

  private static List<Integer> minus8(List<Integer> keycodes) {
    List<Integer> codes = new ArrayList<>();
    for (int keycode : keycodes) {
      codes.add(keycode - 8);
    }
    return codes;
  }

  private static String pressesAndReleases(List<Integer> codes) {
    StringBuilder events = new StringBuilder();
    for (int code : codes) {
      events.append(events.length() > 0 ? " " : "").append("P").append(code);
      events.append(" R").append(code);
    }
    return events.toString();
  }

  private static int tokens(String events) {
    return events.isEmpty() ? 0 : events.split(" ").length;
  }

  /** Something to take recorded events from, e.g. RecordingHandler::takeEvents. */
  interface Events {
    String take();
  }

  /** Collects a source's events across takes. */
  private static final class Watched {
    private final Events source;
    private final StringBuilder got = new StringBuilder();

    Watched(Events source) {
      this.source = source;
    }

    void drain() {
      String more = source.take();
      if (!more.isEmpty()) {
        got.append(got.length() > 0 ? " " : "").append(more);
      }
    }

    String got() {
      return got.toString();
    }
  }

  /** A recording handler that notes whether it was ever called off the event dispatch thread. */
  private static final class EdtCheckingHandler extends RecordingHandler {
    private volatile boolean calledOffEdt;

    @Override
    protected void record(String event) {
      if (!EventQueue.isDispatchThread()) {
        calledOffEdt = true;
      }
      super.record(event);
    }

    boolean calledOnEdtOnly() {
      return !calledOffEdt;
    }
  }

  /**
   * The application's own KeyListener: records "P<code>" / "R<code>" for
   * each KEY_PRESSED / KEY_RELEASED, with code = the event's X keycode - 8.
   * XToolkit keeps the X keycode as the event's raw code, which it shows in
   * the event's parameter string only.
   */
  private static final class KeyLog implements KeyListener {
    private static final Pattern RAW_CODE = Pattern.compile(",rawCode=(\\d+),");
    private final List<String> events = new ArrayList<>();
    private int takenUpTo;

    @Override
    public void keyPressed(KeyEvent e) {
      record("P", e);
    }

    @Override
    public void keyReleased(KeyEvent e) {
      record("R", e);
    }

    @Override
    public void keyTyped(KeyEvent e) {}

    private void record(String kind, KeyEvent e) {
      Matcher matcher = RAW_CODE.matcher(e.paramString());
      String code = matcher.find() ? String.valueOf(Integer.parseInt(matcher.group(1)) - 8)
                                   : "?" + e.paramString();
      synchronized (this) {
        events.add(kind + code);
        notifyAll();
      }
    }

    /** Waits until that many events are there to take, or the deadline. */
    synchronized void awaitEvents(int count, long deadline) throws InterruptedException {
      while (events.size() - takenUpTo < count) {
        long left = deadline - System.currentTimeMillis();
        if (left <= 0) {
          return;
        }
        wait(left);
      }
    }

    /** The events since the last call. */
    synchronized String taken() {
      String fresh = String.join(" ", events.subList(takenUpTo, events.size()));
      takenUpTo = events.size();
      return fresh;
    }
  }

  /** A focusable lightweight component. */
  private static final class KeyTarget extends Component {
    private static final long serialVersionUID = 1L;

    KeyTarget() {
      setFocusable(true);
    }

    @Override
    public Dimension getPreferredSize() {
      return new Dimension(200, 100);
    }
  }
}
