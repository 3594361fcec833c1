/*
 * Types keys on the X server of $DISPLAY through XTest, naming each by its
 * XKB key name, so that a test types the same physical keys whatever keycode
 * numbering the server uses.
 *
 * Usage: xkb_type [--expect-numbering evdev|xfree86] NAME...
 *   NAME   press and release the key, e.g. AC01, RTRN, RCTL, MENU
 *   +NAME  press it only
 *   -NAME  release it only
 *
 * A name is looked up among the server's key names and then among its key
 * aliases (evdev names the Menu key COMP and has MENU as an alias of it).
 * All names are resolved before any key is typed; for each argument a line
 * "ARGUMENT KEYCODE" goes to standard output. --expect-numbering checks the
 * keycode of RCTL first (105 with evdev, 109 with xfree86). Each event is
 * followed by XSync, so the server has taken every key when this exits.
 *
 * Exit status: 0 when everything was typed; 1 when the display, XKB or
 * XTest is missing or the numbering is not the expected one; 2 on a bad
 * argument or an unknown key name.
 */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kFailed = 1, kBadArgument = 2 };

/* An XKB key name is up to four characters, NUL-padded, not terminated. */
static int SameKeyName(const char* xkb_name, const char* name) {
  return strncmp(xkb_name, name, XkbKeyNameLength) == 0;
}

/* The keycode that carries the name itself; 0 when none does. */
static int KeycodeOfRealName(const XkbDescRec* xkb, const char* name) {
  for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; keycode++) {
    if (SameKeyName(xkb->names->keys[keycode].name, name)) {
      return keycode;
    }
  }
  return 0;
}

/* Real names come first, as in XKB; an alias names a real key. */
static int KeycodeOf(const XkbDescRec* xkb, const char* name) {
  if (strlen(name) == 0 || strlen(name) > XkbKeyNameLength) {
    return 0;
  }
  int keycode = KeycodeOfRealName(xkb, name);
  for (int i = 0; keycode == 0 && i < xkb->names->num_key_aliases; i++) {
    const XkbKeyAliasRec* alias = &xkb->names->key_aliases[i];
    if (SameKeyName(alias->alias, name)) {
      char real[XkbKeyNameLength + 1] = {0};
      memcpy(real, alias->real, XkbKeyNameLength);
      keycode = KeycodeOfRealName(xkb, real);
    }
  }
  return keycode;
}

static int CheckNumbering(const XkbDescRec* xkb, const char* numbering) {
  int expected;
  if (strcmp(numbering, "evdev") == 0) {
    expected = 105;
  } else if (strcmp(numbering, "xfree86") == 0) {
    expected = 109;
  } else {
    fprintf(stderr, "xkb_type: unknown numbering '%s' (evdev or xfree86)\n", numbering);
    return kBadArgument;
  }
  int actual = KeycodeOf(xkb, "RCTL");
  if (actual != expected) {
    fprintf(stderr,
            "xkb_type: the server does not use the %s keycode numbering: "
            "RCTL is keycode %d, not %d\n",
            numbering, actual, expected);
    return kFailed;
  }
  return 0;
}

int main(int argc, char** argv) {
  const char* numbering = NULL;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--expect-numbering") == 0) {
    if (argc < 3) {
      fprintf(stderr, "xkb_type: --expect-numbering needs evdev or xfree86\n");
      return kBadArgument;
    }
    numbering = argv[2];
    first = 3;
  }
  if (first >= argc && numbering == NULL) {
    fprintf(stderr, "usage: xkb_type [--expect-numbering evdev|xfree86] [+|-]NAME...\n");
    return kBadArgument;
  }

  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  int reason = 0;
  Display* display = XkbOpenDisplay(NULL, NULL, NULL, &major, &minor, &reason);
  if (display == NULL) {
    fprintf(stderr, "xkb_type: cannot open the display with XKB (reason %d)\n", reason);
    return kFailed;
  }
  int unused;
  if (!XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
    fprintf(stderr, "xkb_type: the server has no XTest\n");
    XCloseDisplay(display);
    return kFailed;
  }
  XkbDescPtr xkb = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (xkb == NULL || XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, xkb) != Success ||
      xkb->names == NULL || xkb->names->keys == NULL) {
    fprintf(stderr, "xkb_type: the server gives no XKB key names\n");
    if (xkb != NULL) {
      XkbFreeKeyboard(xkb, 0, True);
    }
    XCloseDisplay(display);
    return kFailed;
  }

  int status = numbering != NULL ? CheckNumbering(xkb, numbering) : 0;
  int count = argc - first;
  int* keycodes = calloc(count > 0 ? (size_t)count : 1, sizeof *keycodes);
  for (int i = 0; status == 0 && i < count; i++) {
    const char* argument = argv[first + i];
    const char* name = (argument[0] == '+' || argument[0] == '-') ? argument + 1 : argument;
    keycodes[i] = KeycodeOf(xkb, name);
    if (keycodes[i] == 0) {
      fprintf(stderr, "xkb_type: the server has no key named '%s'\n", name);
      status = kBadArgument;
    }
  }

  if (status == 0) {
    for (int i = 0; i < count; i++) {
      const char* argument = argv[first + i];
      if (argument[0] != '-') {
        XTestFakeKeyEvent(display, (unsigned)keycodes[i], True, CurrentTime);
        XSync(display, False);
      }
      if (argument[0] != '+') {
        XTestFakeKeyEvent(display, (unsigned)keycodes[i], False, CurrentTime);
        XSync(display, False);
      }
      printf("%s %d\n", argument, keycodes[i]);
    }
  }

  free(keycodes);
  XkbFreeKeyboard(xkb, 0, True);
  XCloseDisplay(display);
  return status;
}
