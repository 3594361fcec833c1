package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Canvas;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.lang.ref.WeakReference;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The JDK's own AWT, which is not built on Xt, with its real JAWT: a Canvas
 * in a shown Frame is registered and unregistered. The library finds no Xt,
 * so the canvas's keys come through the AWT's key events; registration must
 * hold the handler exactly until unregistration and leave the AWT working.
 * Keys are typed through XTest, and the canvas's own key listener shows
 * that each key arrived.
 *
 * <p>System properties: strokelink.library (libstrokelink.so),
 * strokelink.xkbType (the xkb_type tool).
 */
public final class RealAwtTest {
  private static Frame frame;
  private static Canvas canvas;
  private static final KeyListenerLog keyListener = new KeyListenerLog();

  public static void main(String[] args) throws Exception {
    EventQueue.invokeAndWait(RealAwtTest::show);
    waitUntilShowing();
    expect("libjawt is not in the process before the library", !mapped(runtimeJawtPath()));
    // The library finds the runtime's libjawt.so beside its libawt.so itself.
    System.load(System.getProperty("strokelink.library"));

    Checks checks = new Checks();
    checks.add("noXtInProcess", RealAwtTest::noXtInProcess);
    checks.add("jawtOfTheRuntime", RealAwtTest::jawtOfTheRuntime);
    checks.add("handlerHeldWhileRegistered", RealAwtTest::handlerHeldWhileRegistered);
    checks.add("registrationFromEventThread", RealAwtTest::registrationFromEventThread);
    checks.add("awtStillResponds", RealAwtTest::awtStillResponds);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  private static void show() {
    frame = new Frame("strokelink");
    canvas = new Canvas();
    canvas.setSize(200, 100);
    canvas.addKeyListener(keyListener);
    frame.add(canvas);
    frame.pack();
    frame.setVisible(true);
  }

  private static void waitUntilShowing() throws InterruptedException {
    for (int i = 0; i < 500 && !canvas.isShowing(); i++) {
      Thread.sleep(20);
    }
    expect("the canvas is showing", canvas.isShowing());
  }

  // What this test is about: an AWT without Xt in the process.
  private static void noXtInProcess() throws Exception {
    expect("libXt is not in the process", !mapped("libXt.so"));
  }

  // The library names no JDK library as needed: at its first registration
  // it takes the AWT native interface from beside the runtime's libawt.so.
  private static void jawtOfTheRuntime() throws Exception {
    NativeLibrary.registerKeyEventHandler(canvas, new RecordingHandler());
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    expect("the runtime's libjawt.so is in the process", mapped(runtimeJawtPath()));
  }

  private static String runtimeJawtPath() throws Exception {
    return Paths.get(System.getProperty("java.home"), "lib", "libjawt.so").toRealPath().toString();
  }

  private static boolean mapped(String file) throws Exception {
    return Files.readAllLines(Paths.get("/proc/self/maps"))
        .stream()
        .anyMatch(line -> line.endsWith(file) || line.contains(file + " "));
  }

  /** The registration holds its handler, and only until it is unregistered. */
  private static void handlerHeldWhileRegistered() throws Exception {
    Object[] handler = {new RecordingHandler()};
    WeakReference<Object> registered = new WeakReference<>(handler[0]);
    NativeLibrary.registerKeyEventHandler(canvas, handler[0]);
    handler[0] = null;
    expect("the handler is held while registered", !collected(registered));
    NativeLibrary.unregisterKeyEventHandler(canvas, new Object());
    expect("the handler is let go at unregistration", collected(registered));
  }

  /** Registered and unregistered on the event thread, as Swing code does. */
  private static void registrationFromEventThread() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    EventQueue.invokeAndWait(() -> NativeLibrary.registerKeyEventHandler(canvas, handler));
    expectEquals("keys of a registration made on the event thread", "P30 R30",
        typeA(handler));
    EventQueue.invokeAndWait(() -> NativeLibrary.unregisterKeyEventHandler(canvas, null));
    expectEquals("keys after an unregistration made on the event thread", "",
        typeA(handler));
  }

  // A drawing surface left locked would hold AWT's lock: the event thread
  // and the toolkit thread could not go on.
  private static void awtStillResponds() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    try {
      CompletableFuture<Dimension> resize = CompletableFuture.supplyAsync(() -> {
        Dimension[] size = new Dimension[1];
        try {
          EventQueue.invokeAndWait(() -> {
            frame.setSize(320, 240);
            frame.validate();
            size[0] = frame.getSize();
          });
        } catch (Exception e) {
          throw new IllegalStateException(e);
        }
        return size[0];
      });
      expectEquals("the frame's size after the resize", new Dimension(320, 240),
          resize.get(30, TimeUnit.SECONDS));
      expectEquals("keys after the resize", "P30 R30", typeA(handler));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
    }
  }

  /**
   * Types A on the focused canvas and returns what the handler reported by
   * the time the canvas's own key listener has seen the press and release:
   * an empty result then means the key did arrive, and nothing was reported.
   */
  private static String typeA(RecordingHandler handler) throws Exception {
    Keyboard.focus(canvas);
    handler.takeEvents();
    keyListener.takeEvents();
    Keyboard.type("AC01");
    StringBuilder heard = new StringBuilder();
    Keyboard.await("the canvas's key listener got A's press and release", () -> {
      String more = keyListener.takeEvents();
      heard.append(heard.length() > 0 && !more.isEmpty() ? " " : "").append(more);
      return heard.toString().equals("P30 R30");
    });
    EventQueue.invokeAndWait(() -> {});
    return handler.takeEvents();
  }

  private static WeakReference<Object> registerNewHandler() {
    Object handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    return new WeakReference<>(handler);
  }
}
