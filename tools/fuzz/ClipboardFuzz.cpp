// What other programs leave on the clipboard: its formats read by the clipboard reader, and the text import that a
// grid's paste starts from them, up to the values written into the grid. Every reading ends; the reader's texts have
// the forms it promises; the import writes no more rows than the text has lines.
#include "FuzzInput.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ClipboardReader.h"
#include "Grids/extensions/DelimitedText.h"
#include "Grids/extensions/TextImport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

void CheckReader(const QStringList& formats)
{
    const TQorvanClipboard& reader = ClipboardReader();
    for (const QString& format : formats) {
        QString text;
        if (reader.GetContentAsBytes(format, text))
            fuzz::Check(!text.isEmpty() && !IsBlank(text.front()) && !IsBlank(text.back()),
                        "a content that is empty or not trimmed");
        if (reader.GetContentAsAnsiString(format, text) || reader.GetContentAsWideString(format, text))
            fuzz::Check(!text.isEmpty(), "an empty string was taken");
        reader.GetContentAsWideString(format, text);
        fuzz::Check(!text.contains(QChar(0)), "a string runs past its first zero");
        fuzz::Check(reader.AsText(format.toUpper()) == reader.AsText(format),
                    "a format found by one letter case and not by another");
    }
    QStringList files;
    if (reader.GetContentHDROP(files))
        for (const QString& file : files)
            fuzz::Check(!file.isEmpty(), "an empty name in a drop list");
    QImage picture;
    reader.GetContentAsPicture(picture);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input in pieces, each for a format: a spreadsheet's link and CSV text, the plain text, a list of files.
    fuzz::Taker input(data, size);
    const QStringList formats{"ObjectLink", "CSV", "text/plain", "text/uri-list"};
    auto* mime = new QMimeData;
    for (const QString& format : formats)
        mime->setData(format, input.Piece());
    QApplication::clipboard()->setMimeData(mime);
    CheckReader(formats);

    const Tfrm_GridTextImport::TClipboardData clipboard = Tfrm_GridTextImport::FromClipboard();
    if (clipboard.TextData.isEmpty())
        return 0;
    QWidget window;
    TQorvanStringGrid& grid = *new TQorvanStringGrid(&window);
    grid.AddRowNumCell();
    grid.AddCol({.Name = "name", .Title = "Name"});
    grid.AddCol({.Name = "balance", .Title = "Balance", .DataType = dtFloat});
    grid.AddCol({.Name = "day", .Title = "Day", .DataType = dtDate});
    grid.ClipboardOptions.AllowAddRowOnPaste = true;
    const int before = grid.RowCount();
    Tfrm_GridTextImport form(grid, clipboard);
    form.ImportToGrid();
    fuzz::Check(grid.RowCount() <= before + DelimitedText::Lines(clipboard.TextData).size() + 1,
                "the import wrote more rows than the text has lines");
    return 0;
}
