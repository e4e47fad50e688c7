// Kippwerk's GNOME Shell extension for GNOME 45 and later, generated from body.js.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

// @BODY@

export default class KippwerkExtension extends Extension {
    enable() {
        this._body = new ExtensionBody();
        this._body.enable();
    }

    disable() {
        this._body.disable();
        this._body = null;
    }
}
