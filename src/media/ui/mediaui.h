#pragma once
// The media ui's start-up install, and the way from a stored item to its viewer.
#include "media/mediaitem.h"

class tMediaViewer;

// Connects the media model to its widget side and to the application object: the factory of
// item views (the viewers of the image, video, audio and PDF kinds, the default viewer for
// default items), the print loader with the loading dialog, the application's media
// directory, the open-media dialog with its preview, the client logo factory and the page
// header's logo drawer. Called once at start-up, after the media kinds are registered.
void InstallMediaUi();

// The viewer of an item (made on first use). Raises EDevException when no viewer factory is
// installed.
tMediaViewer& MediaViewer(tMediaItem& item);
