#pragma once

// Where the program that the option dialogs prepare came from: the file_type byte the main
// window hands to the dialogs. A byte without a name here is a source without special
// rules; it converts and compares like any other.
enum class FileSource : unsigned char {
    local = 0,      // a local HEX file or configuration package was just opened
    web = 1,        // a burn file of the web service
    encrypting = 2, // a file is being encrypted: keyed record layout, key field
    decrypted = 3,  // an encrypted file was decrypted
    sent = 0xFF,    // the loaded source was already downloaded or packaged
};

inline FileSource file_source(char file_type)
{
    return static_cast<FileSource>(static_cast<unsigned char>(file_type));
}
