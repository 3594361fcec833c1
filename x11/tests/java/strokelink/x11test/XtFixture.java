package strokelink.x11test;

/** The Xt application that stands in for an Xt-based AWT (xt_fixture.cpp). */
final class XtFixture {
  private XtFixture() {}

  static native boolean open();

  static native long display();

  static native long canvasWindow();

  static native long plainWindow();

  /** A display connection Xt never opened (another library's, as it were). */
  static native long foreignDisplay();

  /** A window of the foreign display. */
  static native long foreignWindow();

  /**
   * Inserts the application's handler at the head of the canvas's list, in
   * front of every handler there, or removes it: it records the keys and
   * ends their dispatch.
   */
  static native void interceptKeysAtHead(boolean intercept);

  /** Makes the spare widget, in a shell of its own; its address (0 if one exists already). */
  static native long createSpareWidget();

  /** The spare widget's window, 0 when there is none. */
  static native long spareWindow();

  /** Destroys the spare widget, running Xt's destroy callbacks, as the AWT disposes a peer. */
  static native void destroySpareWidget();

  /** One key press or release of the window, made in the fixture, through XtDispatchEvent. */
  static native void dispatchKey(long window, int keycode, boolean press);

  /** A FocusOut of the window, made in the fixture, through XtDispatchEvent. */
  static native void dispatchFocusOut(long window);

  /** The events Xt's connection selects on the window: what its widget's handlers ask for. */
  static native long selectedEvents(long window);

  static native void pressAndRelease(int keycode);

  static native void sendClientMessage();

  /** Whether the fixture's own handler ends the dispatch of each event. */
  static native void endDispatchInOwnHandler(boolean ends);

  /** Runs the Xt dispatch on this thread until the fixture saw that many more events. */
  static native int dispatch(int events, int timeoutMs);

  /**
   * Hands that many presses and releases of the keycode to the canvas through
   * XtDispatchEvent on this thread, made in the fixture rather than read from
   * the server; returns how many the fixture's own handler saw, which only
   * counts them meanwhile.
   */
  static native int dispatchCrafted(int keycode, int pairs);

  /** From now on each dispatch counts the local references it leaves (slow). */
  static native boolean countLocalReferences();

  /** How many local references the last dispatch's event handlers left behind. */
  static native long localReferencesLeaked();

  /** The events the fixture's own handler saw since the last call, e.g. "P38 R38 C". */
  static native String takeSeen();
}
