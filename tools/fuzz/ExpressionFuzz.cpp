// The expressions of user columns, as a user types them and as a saved layout brings them back, and the short names
// that the editor turns into stored references and back. Whatever the text, reading it and working it out end in a
// value or in the expression's own error; the names it reports stand in it; what it encodes decodes to what was typed.
#include "FuzzInput.h"

#include "Grids/extensions/GridExpression.h"
#include "Grids/extensions/NumColsFrame.h"

#include <QApplication>

#include <cmath>

namespace {

// A data grid of a text, two number and a date column, and the editor's list of the short names for them.
struct Editor
{
    Editor()
    {
        grid.AddCol({.Name = "client", .DataType = dtString});
        grid.AddCol({.Name = "balance", .DataType = dtFloat});
        grid.AddCol({.Name = "qty", .DataType = dtInteger});
        grid.AddCol({.Name = "day", .DataType = dtDate});
        grid.ColByName("balance")->GetCellObject(1)->SetAsString("12.5");
        grid.ColByName("qty")->GetCellObject(1)->SetAsString("3");
        frame.DataGrid = &grid;
        frame.InitFrame();
    }

    QWidget window;
    TQorvanStringGrid& grid = *new TQorvanStringGrid(&window);
    Tframe_NumColsList frame{&window};
};

Editor& TheEditor()
{
    static Editor editor;
    return editor;
}

void ReadAndWorkOut(const QString& text)
{
    try {
        const GridExpression expression(text);
        for (const QString& name : expression.Names())
            fuzz::Check(text.contains(name), "a name that the text does not hold");
        fuzz::Check(text.size() <= 4000, "a text longer than any person writes was taken");
        // Every name has a value of its own, zero among them, so that divisions and roots meet their edges.
        const double value = expression.Evaluate(
            [](const QString& name) -> std::optional<double> { return double(qHash(name) % 7) - 3; });
        fuzz::Check(std::isfinite(value), "a value that is no number");
    } catch (const GridExpressionError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    TheEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(fuzz::Bytes(data, size));
    ReadAndWorkOut(typed);

    const Tframe_NumColsList& frame = TheEditor().frame;
    const QString stored = frame.EncodeExper(typed);
    ReadAndWorkOut(stored);
    // Without quotes of its own, a typed text holds no reference: every quoted part of the stored one was a name.
    if (!typed.contains(u'"'))
        fuzz::Check(frame.DecodeExper(stored) == typed.trimmed(), "a typed text decodes otherwise than it was typed");
    const QString shown = frame.DecodeExper(typed);
    ReadAndWorkOut(shown);
    return 0;
}
