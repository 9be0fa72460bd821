#pragma once

// Registers the compiled-in icons and pictures; safe to call more than once.
void ensure_pictures_loaded();
