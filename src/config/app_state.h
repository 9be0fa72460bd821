#pragma once

// The interface language: false = Chinese, true = English. Written by the main window,
// read by both threads.
extern bool language_english;
