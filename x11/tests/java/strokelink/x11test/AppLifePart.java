package strokelink.x11test;

import java.awt.Component;
import java.util.ArrayList;
import java.util.List;
import javax.swing.JFrame;

/**
 * One component of the application-life fuzzer's world (a frame, or a
 * canvas or Swing panel inside one) and the registrations it has, in the
 * order they were made: per copy of the library, the earliest one gets the
 * component's keys. Registration changes hold the part's monitor, so that
 * the order here is the order of the calls.
 */
final class AppLifePart {
  /** A registration: the copy of the library it was made through, and its handler. */
  static final class Registration {
    final LibraryCopy library;
    final AuditedHandler handler;

    Registration(LibraryCopy library, AuditedHandler handler) {
      this.library = library;
      this.handler = handler;
    }
  }

  final String name;
  final Component component;
  /** Where a frame is placed: frames never overlap, so a click reaches the one meant. */
  final int home;
  /** Guarded by this. */
  final List<Registration> registrations = new ArrayList<>();
  /** Set once the application lets the part go; it is never used again. */
  volatile boolean dropped;
  /** Held while a frame is shown or disposed: its changes keep their pace. */
  final Object windowChange = new Object();
  /** When a frame was last shown or disposed (ms); guarded by windowChange. */
  long lastWindowChange;

  AppLifePart(String name, Component component, int home) {
    this.name = name;
    this.component = component;
    this.home = home;
    component.setName(name);
  }

  boolean isFrame() {
    return component instanceof JFrame;
  }

  JFrame frame() {
    return (JFrame) component;
  }

  /** The earliest registration through the library copy, or null. */
  synchronized Registration earliest(LibraryCopy library) {
    for (Registration registration : registrations) {
      if (registration.library == library) {
        return registration;
      }
    }
    return null;
  }

  @Override
  public String toString() {
    return name;
  }
}
