// Makes the text of a PDF written by Qt read as it was typed. Qt maps each glyph of a font back to the code point that
// the font gives for it, which for Arabic is the letter's joined form (U+FExx) and for a ligature one code point
// (lam-alef, U+FEFB): a search for a typed word then finds nothing, and copied text is not the words. The fonts' text
// maps (their ToUnicode streams) are written again, each joined form mapped to the letters it stands for, as an
// incremental update appended to the file, so that nothing Qt wrote moves.
#pragma once

#include <QByteArray>

// The PDF as it was when it holds no text map that this can read.
QByteArray WithSearchableText(const QByteArray& pdf);
