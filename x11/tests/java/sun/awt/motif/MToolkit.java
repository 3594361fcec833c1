package sun.awt.motif;

import java.awt.Toolkit;
import strokelink.x11test.DelegatingToolkit;

/**
 * The Xt fixture's toolkit: the class name of the Motif AWT (Java 1.1 to 6),
 * the AWT built on Xt whose part the fixture plays, over the VM's own
 * (headless) toolkit. No runtime of today has this package.
 */
public final class MToolkit extends DelegatingToolkit {
  public MToolkit(Toolkit underlying) {
    super(underlying);
  }
}
