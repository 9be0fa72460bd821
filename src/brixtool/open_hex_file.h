#pragma once

class CMYRICHEdit;
class FileOperate;
class QWidget;

// The open-file step of both dialogs: asks for a file, reads it when its name ends in .hex
// or .ihex (any other choice, or Cancel, changes nothing) and prints the outcome in the
// log. Returns the reader's result, or -1 when no file was read.
int open_hex_file(QWidget *parent, FileOperate &file, CMYRICHEdit &log);
