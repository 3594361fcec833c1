package wyvra.gui.tessel.keyboard;

import java.awt.AWTError;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GraphicsEnvironment;
import java.awt.event.FocusAdapter;
import java.awt.event.FocusEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.lang.reflect.InvocationTargetException;

/**
 * A window that shows the key events strokelink reports for it: a PC
 * keyboard with the keys held now lit and the keys seen before shaded, the
 * keys that are not on the keyboard in a row of their own, the latest key in
 * the numberings of {@link KeyCodes}, and the latest presses and releases
 * with their code and key name. The main class of the strokelink jar:
 * {@code java -jar strokelink.jar}.
 */
public final class KeyMonitor {
  static final String TITLE = "strokelink key monitor";
  private static final int KEPT = 64;

  private final KeyView view;
  private final KeyLog log;
  private final KeyStates states;
  private final Frame frame = new Frame(TITLE);
  private boolean registered;

  /** Loads the native library; create it on the event dispatch thread. */
  KeyMonitor() {
    NativeLoader.load();
    log = new KeyLog(KEPT);
    states = new KeyStates(KeyboardPainter.codesOf(Pc105Layout.KEYS));
    KeyboardPainter keyboard =
        new KeyboardPainter(Pc105Layout.KEYS, Pc105Layout.WIDTH, Pc105Layout.HEIGHT, states);
    view = new KeyView(log, states, keyboard, NativeLoader.loadedFrom());
    log.onNewEntry(entry -> {
      states.record(entry.code, entry.pressed);
      view.repaint();
    });
  }

  /**
   * Starts the monitor: its window, with its view registered. Without a
   * display, or on a platform without a native build, it says why on
   * standard error and exits with status 1.
   *
   * @param args not used
   * @throws InterruptedException when interrupted while the window is made
   */
  public static void main(String[] args) throws InterruptedException {
    if (GraphicsEnvironment.isHeadless()) {
      exit("there is no display (DISPLAY is not set)");
    }
    try {
      EventQueue.invokeAndWait(() -> new KeyMonitor().show());
    } catch (AWTError noDisplay) {
      exit(noDisplay.getMessage());
    } catch (InvocationTargetException e) {
      Throwable failure = e.getCause();
      if (failure instanceof UnsatisfiedLinkError || failure instanceof AWTError) {
        exit(failure.getMessage());
      }
      throw new IllegalStateException(failure);
    }
  }

  private static void exit(String why) {
    System.err.println(TITLE + ": " + why);
    System.exit(1);
  }

  /** Shows the window and registers its view; on the event dispatch thread. */
  void show() {
    // The view takes Tab like any other key rather than moving the focus.
    view.setFocusTraversalKeysEnabled(false);
    view.addFocusListener(new FocusAdapter() {
      @Override
      public void focusGained(FocusEvent e) {
        view.repaint();
      }

      @Override
      public void focusLost(FocusEvent e) {
        view.repaint();
      }
    });
    frame.addWindowListener(new WindowAdapter() {
      @Override
      public void windowClosing(WindowEvent e) {
        close();
      }
    });
    frame.add(view);
    frame.pack();
    frame.setVisible(true);
    NativeLibrary.registerKeyEventHandler(view, log);
    registered = true;
    view.requestFocus();
  }

  /** Ends the reporting; the window stays. On the event dispatch thread. */
  void unregister() {
    if (registered) {
      NativeLibrary.unregisterKeyEventHandler(view, log);
      registered = false;
    }
  }

  /** Ends the reporting and closes the window. On the event dispatch thread. */
  void close() {
    unregister();
    frame.dispose();
  }

  KeyView view() {
    return view;
  }

  KeyLog log() {
    return log;
  }

  KeyStates states() {
    return states;
  }
}
