#!/usr/bin/python3
"""The installed module as its user meets it, through the AT-SPI client of tests/a11y.

  package_client.py lamps CAPTION STATUS
      the main window CAPTION is listed with its menus and lamps, the power lamp and a
      band lamp are on (the device answers), and the status line shows a poll report
      that begins with STATUS (the installed request log catalog's format)
  package_client.py backup CAPTION PATH
      additionally opens Tools > Configuration File, gives PATH to the save dialog of
      "Load Settings to Local Hard Drive", presses its "OK" and waits for the screen to
      report "The configuration file saved successfully!"

Every wait is bounded; exit status 0 on success, 1 with the reason on stderr.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
from atspi_client import Failure, check_panel, descendants, find, press, text_of, wait_for  # noqa: E402

SAVED = "The configuration file saved successfully!"


def named(node, name):
    for d in descendants(node):
        if d.name == name:
            return d
    return None


def check_lamps(caption, status):
    app, frame = check_panel(caption, "on")
    wait_for("a band lamp on", lambda: any(
        find(frame, "filler", lamp).description == lamp + ": on" for lamp in ("2.4G", "5G")), 20)
    wait_for("a poll report beginning with %r in the status line" % status, lambda: any(
        d.getRoleName() == "status bar" and d.name.startswith(status) for d in descendants(frame)), 20)
    return app, frame


def save_dialog(app):
    for d in descendants(app):
        if d.getRoleName() == "dialog" and find(d, "push button", "Save") is not None:
            return d
    return None


def file_name_edit(dialog):
    for d in descendants(dialog):
        if d.getRoleName() == "text" and "name" in (d.name or "").lower():
            return d
    return None


def check_backup(app, frame, path):
    press(find(frame, "menu item", "Configuration File"))
    screen = wait_for("the Configuration File screen",
                      lambda: find(app, "dialog", "Tools \\ Configuration File"), 10)
    group = named(screen, "Load Settings to Local Hard Drive")
    if group is None:
        raise Failure("no group \"Load Settings to Local Hard Drive\"")
    press(find(group, "push button", "Browse"))
    dialog = wait_for("the save dialog", lambda: save_dialog(app), 10)
    edit = wait_for("the save dialog's file name", lambda: file_name_edit(dialog), 5)
    if not edit.queryEditableText().setTextContents(path):
        raise Failure("the save dialog's file name takes no text")
    press(find(dialog, "push button", "Save"))
    wait_for("\"Save File\" to show the path",
             lambda: text_of(find(group, "text", "Save File")) == path, 10)
    press(find(group, "push button", "OK"))

    # The message box: an alert whose label carries the text.
    def told():
        for d in descendants(app):
            if d.getRoleName() == "alert" and named(d, SAVED) is not None:
                return d
        return None

    box = wait_for("the screen to report %r" % SAVED, told, 60)
    press(find(box, "push button", "OK"))


def main(argv):
    mode = argv[1]
    if mode == "lamps":
        check_lamps(argv[2], argv[3])
    elif mode == "backup":
        app, frame = check_panel(argv[2], "on")
        check_backup(app, frame, argv[3])
    else:
        raise Failure("unknown mode " + mode)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Failure as e:
        print("package_client: " + str(e), file=sys.stderr)
        sys.exit(1)
    print("package_client: %s passed" % sys.argv[1])
