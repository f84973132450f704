// On an X11 display, the program's windows take the screen's default colormap.
//
// Qt gives every window it creates a colormap of its own, even for the screen's default visual.
// Programs that read the screen window by window, per colormap (screenshots and remote-help
// tools: xwd, ImageMagick's import, Java's Robot), then read a window that lies wholly inside the
// rectangle of an earlier window of the program from that earlier window: a dialog centred over
// the report window, under the full-screen preview, came out solid black although the screen
// showed it. With the screen's colormap the screen is read in one piece, as the display shows it.
// Nothing changes on other platforms (offscreen, Wayland) nor for windows of another visual.
#pragma once

// Installs the rule for every window created from now on and applies it to the windows that
// already exist; calling it again changes nothing.
void UtiliserTableCouleursEcran();
