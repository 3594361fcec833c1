package strokelink.x11test;

import java.awt.Dialog;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Frame;
import java.awt.Image;
import java.awt.KeyboardFocusManager;
import java.awt.PrintJob;
import java.awt.Toolkit;
import java.awt.datatransfer.Clipboard;
import java.awt.im.InputMethodHighlight;
import java.awt.image.ColorModel;
import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;
import java.lang.reflect.Field;
import java.net.URL;
import java.util.Map;
import java.util.Properties;

/**
 * A toolkit that hands everything to the VM's own one, under a class name of
 * its subclass's choosing: what the library sees of an AWT's toolkit is its
 * class. The test makes it the default toolkit ({@link #install}), which
 * needs java.awt opened to the test (--add-opens java.desktop/java.awt).
 */
public abstract class DelegatingToolkit extends Toolkit {
  private final Toolkit underlying;

  protected DelegatingToolkit(Toolkit underlying) {
    this.underlying = underlying;
  }

  /**
   * Makes the toolkit the default one; returns the one it replaces. The
   * focus manager, which asks the toolkit for a peer that only the AWT's own
   * toolkits make, is made first, by the VM's toolkit.
   */
  static Toolkit install(Toolkit toolkit) throws ReflectiveOperationException {
    KeyboardFocusManager.getCurrentKeyboardFocusManager();
    Toolkit before = Toolkit.getDefaultToolkit();
    Field field = Toolkit.class.getDeclaredField("toolkit");
    field.setAccessible(true);
    field.set(null, toolkit);
    return before;
  }

  /** The VM's own toolkit, whatever delegating toolkits were installed over it. */
  static Toolkit vmToolkit() {
    Toolkit toolkit = Toolkit.getDefaultToolkit();
    while (toolkit instanceof DelegatingToolkit) {
      toolkit = ((DelegatingToolkit) toolkit).underlying;
    }
    return toolkit;
  }

  @Override
  protected EventQueue getSystemEventQueueImpl() {
    return underlying.getSystemEventQueue();
  }

  @Override
  public Dimension getScreenSize() {
    return underlying.getScreenSize();
  }

  @Override
  public int getScreenResolution() {
    return underlying.getScreenResolution();
  }

  @Override
  public ColorModel getColorModel() {
    return underlying.getColorModel();
  }

  @Override
  @Deprecated
  public String[] getFontList() {
    return underlying.getFontList();
  }

  @Override
  @Deprecated
  public FontMetrics getFontMetrics(Font font) {
    return underlying.getFontMetrics(font);
  }

  @Override
  public void sync() {
    underlying.sync();
  }

  @Override
  public Image getImage(String filename) {
    return underlying.getImage(filename);
  }

  @Override
  public Image getImage(URL url) {
    return underlying.getImage(url);
  }

  @Override
  public Image createImage(String filename) {
    return underlying.createImage(filename);
  }

  @Override
  public Image createImage(URL url) {
    return underlying.createImage(url);
  }

  @Override
  public boolean prepareImage(Image image, int width, int height, ImageObserver observer) {
    return underlying.prepareImage(image, width, height, observer);
  }

  @Override
  public int checkImage(Image image, int width, int height, ImageObserver observer) {
    return underlying.checkImage(image, width, height, observer);
  }

  @Override
  public Image createImage(ImageProducer producer) {
    return underlying.createImage(producer);
  }

  @Override
  public Image createImage(byte[] data, int offset, int length) {
    return underlying.createImage(data, offset, length);
  }

  @Override
  public PrintJob getPrintJob(Frame frame, String title, Properties properties) {
    return underlying.getPrintJob(frame, title, properties);
  }

  @Override
  public void beep() {
    underlying.beep();
  }

  @Override
  public Clipboard getSystemClipboard() {
    return underlying.getSystemClipboard();
  }

  @Override
  public boolean isModalityTypeSupported(Dialog.ModalityType type) {
    return underlying.isModalityTypeSupported(type);
  }

  @Override
  public boolean isModalExclusionTypeSupported(Dialog.ModalExclusionType type) {
    return underlying.isModalExclusionTypeSupported(type);
  }

  @Override
  public Map<java.awt.font.TextAttribute, ?> mapInputMethodHighlight(
      InputMethodHighlight highlight) {
    return underlying.mapInputMethodHighlight(highlight);
  }

  /** A toolkit of the kind an application or a framework wraps around the AWT's. */
  static final class Wrapping extends DelegatingToolkit {
    Wrapping(Toolkit underlying) {
      super(underlying);
    }
  }
}
