package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Component;
import java.awt.Toolkit;
import java.lang.ref.WeakReference;
import sun.awt.motif.MToolkit;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * libstrokelink in a real VM with the real AWT native library, against the
 * Xt fixture on a real X server: keys are injected with XTest (or made in
 * the fixture), Xt dispatches them on a Java thread, and the Java handlers
 * say what arrived. The fixture's widgets play the peers of the headless
 * VM's canvases ({@link StandInCanvas}), and a toolkit named as the Motif
 * AWT's ({@link MToolkit}) plays its toolkit.
 *
 * <p>System properties: strokelink.jawt (the stand-in libjawt.so),
 * strokelink.fixture (libxt_fixture.so), strokelink.library (libstrokelink.so).
 * The VM needs java.awt opened to the test (--add-opens
 * java.desktop/java.awt=ALL-UNNAMED) for the toolkit.
 */
public final class XtFixtureTest {
  private static final int DISPATCH_TIMEOUT_MS = 10_000;
  private static final int MANY = 150;
  /** X's FocusChangeMask: only the library's Xt handler asks for it. */
  private static final long FOCUS_CHANGE_MASK = 1L << 21;

  /** Bound to the fixture's Core widget. */
  private static final StandInCanvas canvas = new StandInCanvas();
  /** Bound to a window of Xt's display that no widget owns. */
  private static final StandInCanvas widgetless = new StandInCanvas();
  /** Displayable, but JAWT gives it no drawing surface. */
  private static final StandInCanvas unbound = new StandInCanvas();
  /** Bound to a window of a display connection that Xt never opened. */
  private static final StandInCanvas foreign = new StandInCanvas();

  public static void main(String[] args) throws Exception {
    // Creating the canvases above loaded AWT's native library. The library
    // finds the stand-in libjawt.so in the process, loaded before it.
    DelegatingToolkit.install(new MToolkit(Toolkit.getDefaultToolkit()));
    System.load(System.getProperty("strokelink.jawt"));
    System.load(System.getProperty("strokelink.fixture"));
    System.load(System.getProperty("strokelink.library"));
    expect("the Xt fixture opens", XtFixture.open());
    expect("bind canvas", StandInJawt.bind(canvas, XtFixture.display(), XtFixture.canvasWindow()));
    expect("bind widgetless",
        StandInJawt.bind(widgetless, XtFixture.display(), XtFixture.plainWindow()));
    expect("bind foreign",
        StandInJawt.bind(foreign, XtFixture.foreignDisplay(), XtFixture.foreignWindow()));
    canvas.gainWindow();
    widgetless.gainWindow();
    unbound.gainWindow();
    foreign.gainWindow();

    Checks checks = new Checks();
    checks.add("keyCodes", XtFixtureTest::keyCodes);
    checks.add("noLocalReferencesLeft", XtFixtureTest::noLocalReferencesLeft);
    checks.add(
        "reportsBeforeTheApplicationsHandler", XtFixtureTest::reportsBeforeTheApplicationsHandler);
    checks.add("nonKeyEvents", XtFixtureTest::nonKeyEvents);
    checks.add("unregistration", XtFixtureTest::unregistration);
    checks.add("secondRegistrationStacks", XtFixtureTest::secondRegistrationStacks);
    checks.add("handlerKeptByItsRegistration", XtFixtureTest::handlerKeptByItsRegistration);
    checks.add("componentWithoutWidget", XtFixtureTest::componentWithoutWidget);
    checks.add("manyRegistrations", XtFixtureTest::manyRegistrations);
    checks.add("handlerUnregistersDuringCall", XtFixtureTest::handlerUnregistersDuringCall);
    checks.add("focusOutReleasesHeldKeys", XtFixtureTest::focusOutReleasesHeldKeys);
    checks.add("followsNewWidgets", XtFixtureTest::followsNewWidgets);
    checks.add("destroyedWidgetGivenBack", XtFixtureTest::destroyedWidgetGivenBack);
    checks.add("registrationAgainComesFirst", XtFixtureTest::registrationAgainComesFirst);
    checks.add("xtAskedOnlyOnAnXtToolkit", XtFixtureTest::xtAskedOnlyOnAnXtToolkit);
    checks.add("followsKeymapChanges", XtFixtureTest::followsKeymapChanges);
    System.exit(checks.run(args) ? 0 : 1);
  }

  // Keycodes as XTest injects them on the server's (evdev) numbering; the
  // handler gets the XFree86 keycode of the same key minus 8: Escape 1, A
  // 30, Home (evdev 110) 89. Keycode 255 has no XFree86 name and keycode 8
  // no name at all: neither is reported.
  private static void keyCodes() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    expectEquals("the application's handler", "P9 R9 P38 R38 P110 R110 P255 R255 P8 R8",
        type(9, 38, 110, 255, 8));
    expectEquals("the Java handler", "P1 R1 P30 R30 P89 R89", handler.takeEvents());
    unregister(canvas, handler);
  }

  // The Xt dispatch may run for long inside one native call (here: one
  // call of the test), so no event may leave a local reference behind, on
  // any path: reported, not reported, unregistered, not a key.
  private static void noLocalReferencesLeft() throws Exception {
    expect("local references can be counted", XtFixture.countLocalReferences());
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    type(38, 8, 38);
    expectEquals("left by reported keys and keycode 8", 0L, XtFixture.localReferencesLeaked());
    XtFixture.sendClientMessage();
    expectEquals("events dispatched", 1, XtFixture.dispatch(1, DISPATCH_TIMEOUT_MS));
    expectEquals("left by a client message", 0L, XtFixture.localReferencesLeaked());
    unregister(canvas, handler);
    type(38);
    expectEquals("left after unregistration", 0L, XtFixture.localReferencesLeaked());
    expectEquals("the Java handler", "P30 R30 P30 R30", handler.takeEvents());
  }

  // The library's handler goes to the head of the widget's list, so it sees
  // the keys even when the application's handler ends their dispatch; and
  // it lets them go on to that handler.
  private static void reportsBeforeTheApplicationsHandler() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    XtFixture.endDispatchInOwnHandler(true);
    try {
      register(canvas, handler);
      expectEquals("the application's handler", "P38 R38", type(38));
      expectEquals("the Java handler", "P30 R30", handler.takeEvents());
      unregister(canvas, handler);
    } finally {
      XtFixture.endDispatchInOwnHandler(false);
    }
  }

  private static void nonKeyEvents() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    XtFixture.sendClientMessage();
    expectEquals("events dispatched", 1, XtFixture.dispatch(1, DISPATCH_TIMEOUT_MS));
    expectEquals("the application's handler", "C", XtFixture.takeSeen());
    expectEquals("the Java handler after a client message", "", handler.takeEvents());
    type(38);
    expectEquals("the Java handler after a key", "P30 R30", handler.takeEvents());
    unregister(canvas, handler);
  }

  // Unregistration takes the library's Xt handler off the widget: Xt then
  // no longer selects the focus changes that only it asked for.
  private static void unregistration() throws Exception {
    long canvasWindow = XtFixture.canvasWindow();
    expectEquals("focus changes selected before any registration", 0L,
        XtFixture.selectedEvents(canvasWindow) & FOCUS_CHANGE_MASK);
    RecordingHandler first = new RecordingHandler();
    register(canvas, first);
    expectEquals("focus changes selected while registered", FOCUS_CHANGE_MASK,
        XtFixture.selectedEvents(canvasWindow) & FOCUS_CHANGE_MASK);
    type(38);
    expectEquals("registered", "P30 R30", first.takeEvents());
    unregister(canvas, new Object()); // found by the component, not the handler
    expectEquals("focus changes selected after unregistration", 0L,
        XtFixture.selectedEvents(canvasWindow) & FOCUS_CHANGE_MASK);
    expectEquals("the application's handler after unregistration", "P38 R38", type(38));
    expectEquals("the Java handler after unregistration", "", first.takeEvents());
    RecordingHandler second = new RecordingHandler();
    register(canvas, second);
    type(38);
    expectEquals("registered again", "P30 R30", second.takeEvents());
    expectEquals("the first handler", "", first.takeEvents());
    unregister(canvas, null);
    type(38);
    expectEquals("unregistered with a null handler", "", second.takeEvents());
    expectEquals("focus changes selected at the end", 0L,
        XtFixture.selectedEvents(canvasWindow) & FOCUS_CHANGE_MASK);
  }

  // The earliest registration of a component gets its events, whichever
  // entry it sits in (a freed entry 0 is reused first), and unregistration
  // ends the earliest. The widget stays hooked while any registration of it
  // remains.
  private static void secondRegistrationStacks() throws Exception {
    RecordingHandler first = new RecordingHandler();
    RecordingHandler second = new RecordingHandler();
    RecordingHandler third = new RecordingHandler();
    register(canvas, first);
    register(canvas, second);
    type(38);
    expectEquals("first of two", "P30 R30", first.takeEvents());
    expectEquals("second of two", "", second.takeEvents());
    unregister(canvas, first);
    type(38);
    expectEquals("second after the first is gone", "P30 R30", second.takeEvents());
    register(canvas, third);
    type(38);
    expectEquals("second, before the third in the freed first entry", "P30 R30",
        second.takeEvents());
    expectEquals("third behind the second", "", third.takeEvents());
    unregister(canvas, null);
    type(38);
    expectEquals("third once the second is gone", "P30 R30", third.takeEvents());
    unregister(canvas, null);
    expectEquals("the application's handler throughout", "P38 R38", type(38));
    expectEquals("nobody after both are gone", "", first.takeEvents() + third.takeEvents());
    expectEquals("focus changes selected after both are gone", 0L,
        XtFixture.selectedEvents(XtFixture.canvasWindow()) & FOCUS_CHANGE_MASK);
  }

  // The component keeps its handler as long as the registration lasts,
  // whether or not a window could be found for it; unregistration lets it go.
  private static void handlerKeptByItsRegistration() throws Exception {
    for (StandInCanvas component : new StandInCanvas[] {canvas, unbound}) {
      String which = component == canvas ? "with a widget" : "without a surface";
      WeakReference<Object> stored = registerNewHandler(component);
      expect(which + ": a registered handler is kept", !collected(stored));
      unregister(component, null);
      expect(which + ": unregistration releases the handler", collected(stored));
    }
  }

  // A window Xt knows no widget for takes the AWT-level path: Xt is left
  // alone, and the registration holds its handler until unregistered.
  private static void componentWithoutWidget() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    WeakReference<Object> widgetlessHandler = registerNewHandler(widgetless);
    expect("no widget: the AWT path keeps the handler", !collected(widgetlessHandler));
    expectEquals("events selected on the widgetless window", 0L,
        XtFixture.selectedEvents(XtFixture.plainWindow()));
    unregister(widgetless, null);
    expect("unregistration releases it", collected(widgetlessHandler));
    type(38);
    expectEquals("the canvas is still registered", "P30 R30", handler.takeEvents());
    unregister(canvas, handler);
  }

  // As many registrations as anyone makes (the library once stopped at 100).
  private static void manyRegistrations() throws Exception {
    RecordingHandler[] handlers = new RecordingHandler[MANY];
    for (int i = 0; i < MANY; i++) {
      handlers[i] = new RecordingHandler();
      register(canvas, handlers[i]);
    }
    type(38);
    expectEquals("the first entry", "P30 R30", handlers[0].takeEvents());
    for (int i = 0; i < MANY - 1; i++) {
      unregister(canvas, null);
    }
    type(38);
    expectEquals("the last entry, after all others were unregistered", "P30 R30",
        handlers[MANY - 1].takeEvents());
    unregister(canvas, null);
    expectEquals("the application's handler", "P38 R38", type(38));
    StringBuilder rest = new StringBuilder();
    for (RecordingHandler handler : handlers) {
      rest.append(handler.takeEvents());
    }
    expectEquals("all other events", "", rest.toString());
  }

  /** Unregisters its component while its press is being reported. */
  static final class UnregisteringHandler extends RecordingHandler {
    private final Component component;

    UnregisteringHandler(Component component) {
      this.component = component;
    }

    @Override
    public void notifyKeyPressed(short code) {
      super.notifyKeyPressed(code);
      NativeLibrary.unregisterKeyEventHandler(component, null);
    }
  }

  // The library must hold no lock of its own while Java runs (this would
  // hang: the watchdog ends it), must not need the entry's reference after
  // unregistration has deleted it, and may take its Xt handler off the
  // widget while Xt is calling it.
  private static void handlerUnregistersDuringCall() throws Exception {
    UnregisteringHandler handler = new UnregisteringHandler(canvas);
    register(canvas, handler);
    expectEquals("the application's handler", "P38 R38", type(38));
    expectEquals("the Java handler", "P30", handler.takeEvents());
    type(38);
    expectEquals("nothing after", "", handler.takeEvents());
    expectEquals("focus changes selected after", 0L,
        XtFixture.selectedEvents(XtFixture.canvasWindow()) & FOCUS_CHANGE_MASK);
  }

  // A FocusOut of the registered widget reports the release of every key
  // held, once; their real releases later are not reported again; a key
  // pressed after it is reported in full.
  private static void focusOutReleasesHeldKeys() throws Exception {
    long window = XtFixture.canvasWindow();
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    XtFixture.dispatchKey(window, 38, true);
    XtFixture.dispatchKey(window, 50, true); // left Shift, XFree86 50 - 8 = 42
    XtFixture.dispatchKey(window, 50, false);
    XtFixture.dispatchKey(window, 110, true);
    expectEquals("held", "P30 P42 R42 P89", handler.takeEvents());
    XtFixture.dispatchFocusOut(window);
    expectEquals("at the focus loss", "R30 R89", handler.takeEvents());
    XtFixture.dispatchFocusOut(window);
    expectEquals("at a second focus loss", "", handler.takeEvents());
    XtFixture.dispatchKey(window, 38, false);
    XtFixture.dispatchKey(window, 110, false);
    expectEquals("the real releases", "", handler.takeEvents());
    XtFixture.dispatchKey(window, 38, true);
    XtFixture.dispatchKey(window, 38, false);
    expectEquals("a key after", "P30 R30", handler.takeEvents());
    unregister(canvas, handler);
  }

  // Registered before it has a window, a component reports once it gets
  // one, and from each new widget it gets after; the widget it left is
  // given back; a key held when the window went is released then.
  private static void followsNewWidgets() throws Exception {
    StandInCanvas component = new StandInCanvas();
    RecordingHandler handler = new RecordingHandler();
    register(component, handler, 0);
    for (int round = 0; round < 2; round++) {
      expect("a spare widget is made", XtFixture.createSpareWidget() != 0);
      long window = XtFixture.spareWindow();
      expect("bind the spare", StandInJawt.bind(component, XtFixture.display(), window));
      long lookups = StandInJawt.surfacesLookedUp();
      component.gainWindow();
      checkSurfacesReleased(lookups, 1);
      expectEquals("round " + round + ": focus changes selected on the new widget",
          FOCUS_CHANGE_MASK, XtFixture.selectedEvents(window) & FOCUS_CHANGE_MASK);
      XtFixture.dispatchKey(window, 38, true);
      XtFixture.dispatchKey(window, 38, false);
      XtFixture.dispatchKey(window, 9, true);
      expectEquals("round " + round + ": from the new widget", "P30 R30 P1",
          handler.takeEvents());
      component.loseWindow();
      expectEquals("round " + round + ": the held key at the window's loss", "R1",
          handler.takeEvents());
      XtFixture.dispatchKey(window, 9, false);
      XtFixture.dispatchKey(window, 38, true);
      expectEquals("round " + round + ": from the widget left", "", handler.takeEvents());
      // Given back at the latest when Xt next calls the library's handler.
      expectEquals("round " + round + ": focus changes selected on the widget left", 0L,
          XtFixture.selectedEvents(window) & FOCUS_CHANGE_MASK);
      XtFixture.destroySpareWidget();
    }
    unregister(component, handler);
  }

  // A widget destroyed while registered is given back at its destruction
  // and never touched again. A library that still held it would work on
  // freed memory of Xt's at the component's loss of its window, or, where
  // the next widget made takes the destroyed one's memory, take that widget
  // for it: share its hook with the new registration and take the new
  // registration's Xt handler off again.
  private static void destroyedWidgetGivenBack() throws Exception {
    StandInCanvas old = new StandInCanvas();
    expect("a spare widget is made", XtFixture.createSpareWidget() != 0);
    long oldWindow = XtFixture.spareWindow();
    expect("bind the old component", StandInJawt.bind(old, XtFixture.display(), oldWindow));
    old.gainWindow();
    RecordingHandler oldHandler = new RecordingHandler();
    register(old, oldHandler);
    XtFixture.dispatchKey(oldWindow, 38, true);
    expectEquals("the old widget", "P30", oldHandler.takeEvents());

    XtFixture.destroySpareWidget();
    expectEquals("the old widget's destruction", "", oldHandler.takeEvents());
    expect("a second spare widget is made", XtFixture.createSpareWidget() != 0);
    long newWindow = XtFixture.spareWindow();
    StandInCanvas successor = new StandInCanvas();
    expect("bind the successor", StandInJawt.bind(successor, XtFixture.display(), newWindow));
    successor.gainWindow();
    RecordingHandler newHandler = new RecordingHandler();
    register(successor, newHandler);
    XtFixture.dispatchKey(newWindow, 30, true);
    XtFixture.dispatchKey(newWindow, 30, false);
    expectEquals("the new widget, to its own registration", "P22 R22", newHandler.takeEvents());
    expectEquals("the new widget, to the old registration", "", oldHandler.takeEvents());

    old.loseWindow(); // the AWT tells the listeners once the peer is gone
    expectEquals("the key held on the destroyed widget, released", "R30",
        oldHandler.takeEvents());
    expectEquals("focus changes still selected on the new widget", FOCUS_CHANGE_MASK,
        XtFixture.selectedEvents(newWindow) & FOCUS_CHANGE_MASK);
    XtFixture.dispatchKey(newWindow, 30, true);
    XtFixture.dispatchKey(newWindow, 30, false);
    expectEquals("the new widget after the old component's loss", "P22 R22",
        newHandler.takeEvents());
    unregister(old, oldHandler);
    unregister(successor, newHandler);
    expectEquals("focus changes selected after both unregistered", 0L,
        XtFixture.selectedEvents(newWindow) & FOCUS_CHANGE_MASK);
    XtFixture.destroySpareWidget();
    expectEquals("nothing more", "", oldHandler.takeEvents() + newHandler.takeEvents());
  }

  // A registration of a component whose widget is hooked already puts the
  // library's handler back at the head of the widget's list, as the first
  // one put it there: a handler the application inserted at the head since
  // then, one that ends the dispatch, no longer keeps the keys from it.
  private static void registrationAgainComesFirst() throws Exception {
    RecordingHandler first = new RecordingHandler();
    RecordingHandler second = new RecordingHandler();
    XtFixture.takeSeen(); // what earlier checks dispatched
    register(canvas, first);
    int registrations = 1;
    XtFixture.interceptKeysAtHead(true);
    try {
      expectEquals("the application's handler, inserted in front", "P38 R38", type(38));
      expectEquals("the library's handler behind it", "", first.takeEvents());
      register(canvas, second);
      registrations++;
      expectEquals("the application's handler, after a second registration", "P38 R38", type(38));
      expectEquals("the first registration's handler, in front again", "P30 R30",
          first.takeEvents());
      unregister(canvas, null); // the first
      registrations--;
      expectEquals("the application's handler, one registration left", "P38 R38", type(38));
      expectEquals("the second registration's handler, still in front", "P30 R30",
          second.takeEvents());
      unregister(canvas, null);
      registrations--;
      expectEquals("the application's handler, none left", "P38 R38", type(38));
      expectEquals("nothing after both are gone", "", first.takeEvents() + second.takeEvents());
      expectEquals("focus changes selected after both are gone", 0L,
          XtFixture.selectedEvents(XtFixture.canvasWindow()) & FOCUS_CHANGE_MASK);
    } finally {
      for (; registrations > 0; registrations--) {
        unregister(canvas, null);
      }
      XtFixture.interceptKeysAtHead(false);
    }
  }

  // Xt is asked about a component's window only where the AWT's toolkit is
  // one built on Xt. Anywhere else Xt may still be in the process (here: the
  // fixture's), knowing none of the AWT's displays; asked about a window of
  // one it ends the process ("Couldn't find per display information"). The
  // component then takes the AWT path: Xt's widget is left alone.
  private static void xtAskedOnlyOnAnXtToolkit() throws Exception {
    XtFixture.takeSeen(); // what earlier checks dispatched
    Toolkit xtToolkit = Toolkit.getDefaultToolkit();
    Toolkit vmToolkit = DelegatingToolkit.vmToolkit();
    Object[][] toolkits = {
        {"the VM's headless toolkit", vmToolkit},
        {"a toolkit wrapping it", new DelegatingToolkit.Wrapping(vmToolkit)},
    };
    try {
      for (Object[] toolkit : toolkits) {
        String which = (String) toolkit[0];
        DelegatingToolkit.install((Toolkit) toolkit[1]);
        RecordingHandler handler = new RecordingHandler();
        try {
          register(foreign, handler);
          register(canvas, handler);
          expectEquals(which + ": focus changes selected on the canvas", 0L,
              XtFixture.selectedEvents(XtFixture.canvasWindow()) & FOCUS_CHANGE_MASK);
          expectEquals(which + ": the application's handler", "P38 R38", type(38));
        } finally {
          unregister(canvas, null);
          unregister(foreign, null);
        }
        expectEquals(which + ": the Java handler, not hooked to Xt", "", handler.takeEvents());
      }
    } finally {
      DelegatingToolkit.install(xtToolkit);
    }
    RecordingHandler handler = new RecordingHandler();
    register(canvas, handler);
    expectEquals("Motif's toolkit: focus changes selected on the canvas", FOCUS_CHANGE_MASK,
        XtFixture.selectedEvents(XtFixture.canvasWindow()) & FOCUS_CHANGE_MASK);
    type(38);
    expectEquals("Motif's toolkit: the Java handler, through Xt", "P30 R30", handler.takeEvents());
    unregister(canvas, handler);
  }

  // The codes follow the server's keymap while the widget stays registered:
  // Home, KP_Enter and A keep their codes at their new keycodes once the
  // XFree86 keycodes are loaded over the evdev ones, and again once the
  // evdev ones are back.
  private static void followsKeymapChanges() throws Exception {
    String[][] steps = {
        // keycodes loaded (none: as the server started), Home, KP_Enter, A at them
        {null, "110", "104", "38"},
        {"xfree86", "97", "108", "38"},
        {"evdev", "110", "104", "38"},
    };
    RecordingHandler handler = new RecordingHandler();
    XtFixture.takeSeen(); // what earlier checks dispatched
    register(canvas, handler);
    try {
      for (String[] step : steps) {
        String which = step[0] == null ? "evdev, as started" : step[0] + " loaded";
        if (step[0] != null) {
          Keyboard.loadKeycodes(step[0]);
        }
        int home = Integer.parseInt(step[1]);
        int keypadEnter = Integer.parseInt(step[2]);
        int a = Integer.parseInt(step[3]);
        expectEquals(which + ": the application's handler",
            "P" + home + " R" + home + " P" + keypadEnter + " R" + keypadEnter + " P" + a + " R" + a,
            type(home, keypadEnter, a));
        expectEquals(which + ": the Java handler", "P89 R89 P100 R100 P30 R30",
            handler.takeEvents());
      }
    } finally {
      unregister(canvas, handler);
      Keyboard.loadKeycodes("evdev");
    }
  }

  private static WeakReference<Object> registerNewHandler(Component component) {
    return registerNewHandler(component, surfacesFor(component));
  }

  private static WeakReference<Object> registerNewHandler(Component component, int lookups) {
    Object handler = new RecordingHandler();
    register(component, handler, lookups);
    return new WeakReference<>(handler);
  }

  /** The surfaces a registration looks up: one for a displayable component JAWT knows. */
  private static int surfacesFor(Component component) {
    return component.isDisplayable() && component != unbound ? 1 : 0;
  }

  private static void register(Component component, Object handler) {
    register(component, handler, surfacesFor(component));
  }

  private static void register(Component component, Object handler, int lookups) {
    long before = StandInJawt.surfacesLookedUp();
    NativeLibrary.registerKeyEventHandler(component, handler);
    checkSurfacesReleased(before, lookups);
  }

  // Unregistration asks JAWT nothing: the registration knows its window.
  private static void unregister(Component component, Object handler) {
    long before = StandInJawt.surfacesLookedUp();
    NativeLibrary.unregisterKeyEventHandler(component, handler);
    checkSurfacesReleased(before, 0);
  }

  private static void checkSurfacesReleased(long lookupsBefore, int lookups) {
    expectEquals("surfaces looked up", lookupsBefore + lookups, StandInJawt.surfacesLookedUp());
    expectEquals("JAWT objects not given back", 0L, StandInJawt.outstanding());
  }

  /**
   * Presses and releases each key through XTest, lets Xt dispatch them and
   * returns what the fixture's own handler saw.
   */
  private static String type(int... keycodes) {
    for (int keycode : keycodes) {
      XtFixture.pressAndRelease(keycode);
    }
    int dispatched = XtFixture.dispatch(2 * keycodes.length, DISPATCH_TIMEOUT_MS);
    String seen = XtFixture.takeSeen();
    expectEquals("events dispatched (" + seen + ")", 2 * keycodes.length, dispatched);
    return seen;
  }
}
