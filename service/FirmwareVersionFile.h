#pragma once

// The version file "FirmwareVersion" in the program directory:
//
//   UpdateVersion=3
//   Version=3
//   FileName=firmware/v3.bin
//
// The first line names the version printers are to receive; a "Version"
// line directly followed by a "FileName" line names the file (relative to the
// program directory) for that version. Keys are matched as line prefixes;
// values are everything after the first "=", blanks included. Lines are
// read 127 characters at a time.

// Copies the file name for the update version into out, a caller's buffer of
// 128 zero bytes; leaves it empty when the file cannot be opened (logged) or
// names no file for that version.
void ReadFirmwareVersionConfig(char* out);
