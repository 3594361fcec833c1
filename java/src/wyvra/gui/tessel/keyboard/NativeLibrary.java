package wyvra.gui.tessel.keyboard;

import java.awt.Component;

/**
 * The entry points of the strokelink native library. After
 * {@link #registerKeyEventHandler} every key press and release of the
 * component is reported to the handler, an object whose class has the
 * instance methods {@code void notifyKeyPressed(short code)} and
 * {@code void notifyKeyReleased(short code)}; {@link KeyNames} names the codes.
 *
 * <p>A registration belongs to the component, as a listener does: it follows
 * the component through every native window the component gets and ends with
 * its unregistration or when the component is no longer reachable. The
 * library keeps neither the component nor the handler reachable. When the
 * component loses the keyboard focus, every key its handler saw pressed is
 * reported released.
 *
 * <p>The first use of this class loads the native library: from
 * {@code java.library.path} when it is there, else the build for this
 * platform that the strokelink jar carries, extracted once per content into
 * the user's folder {@code strokelink-USER} under {@code java.io.tmpdir}, or
 * the folder the system property {@code strokelink.extractDir} names, and
 * loaded from there by later runs too. A platform without a build, or a
 * folder where the library cannot be written or loaded, gets an
 * {@link UnsatisfiedLinkError} that names it and the reason. On
 * JDK 22 and later the application enables native access for this code:
 * {@code --enable-native-access=ALL-UNNAMED} on the class path, or
 * {@code --enable-native-access=wyvra.gui.tessel.keyboard} on the module path.
 */
public final class NativeLibrary {
  static {
    NativeLoader.load();
  }

  private NativeLibrary() {}

  /**
   * Reports the component's key presses and releases to the handler: those
   * of the component and of the lightweight components inside it. Any
   * component may be registered, heavyweight or lightweight, before or after
   * it is shown, from any thread; the registration is in effect when this
   * returns. There is no limit on the number of live registrations. The
   * handler is called on the thread that dispatches key events (the event
   * dispatch thread); an exception it throws goes to that thread's
   * uncaught-exception handler, as a listener's would.
   *
   * @param component the component whose key presses and releases are reported
   * @param handler an object whose class has {@code void notifyKeyPressed(short)} and
   *     {@code void notifyKeyReleased(short)}
   */
  public static native void registerKeyEventHandler(Component component, Object handler);

  /**
   * Ends the component's earliest registration, whether the component is
   * displayable or not, from any thread. Once it returns, that handler is not
   * called again.
   *
   * @param component the registered component
   * @param handler ignored: the registration is found by the component
   */
  public static native void unregisterKeyEventHandler(Component component, Object handler);
}
