// Kippwerk's GNOME Shell extension for GNOME 42 to 44, generated from body.js.
/* exported init */
const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

// @BODY@

function init() {
    return new ExtensionBody();
}
