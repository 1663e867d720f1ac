#include "touch/dialogs/Messages.h"

#include "touch/Containers.h"
#include "touch/Layout.h"

namespace {

TQVPanel* Emblem(DialogKind kind)
{
    constexpr std::pair<const char*, QColor> Emblems[] = {{"error_outline", Look::Danger},
                                                          {"warning_amber", Look::Accent},
                                                          {"info_outline", Look::PrimaryLight},
                                                          {"help_outline", Look::PrimaryLight}};
    const auto& [icon, color] = Emblems[int(kind)];
    auto* emblem = new TQVPanel;
    emblem->setFixedSize(64, 64);
    emblem->SetRound(32);
    emblem->SetColor(Look::Faded(color, 0.14));
    emblem->SetFont({.Color = color});
    emblem->SetICon(icon);
    emblem->SetIconSize(36);
    return emblem;
}

}  // namespace

DialogStyle TFDialog::Shared{.Color = QColor(0x1E88E5), .ToolBarColor = QColor(0x212121), .FontSize = 14};

TFDialog::TFDialog(DialogKind kind, const QString& text) : TQVDialog(Shared, 520), Kind(kind), Text(text)
{
    auto* message = new TQVPanel(text);
    message->SetFont({.Grow = 1});
    message->SetAlignment(Qt::AlignHCenter);
    message->SetWordWrap(true);

    const bool asks = kind == DialogKind::Warning || kind == DialogKind::Confirmation;
    Compose({},
            Column({Row({Spacer(), Emblem(kind), Spacer()}), Grow(new TQVScrollBox(Column({message})))}, Look::Margin),
            Buttons(asks));
    setAccessibleDescription(text);
}

bool ShowDialogMsg(DialogKind kind, const QString& text)
{
    return TFDialog(kind, text).ShowModal();
}
