#include "app/shared/Logo.h"

#include "app/shared/Theme.h"
#include "touch/Touch.h"

QLayout* Logo(int size)
{
    auto* mark = new TQVPanel;
    mark->SetViewType(VT_ImageOnly);
    mark->SetICon("local_shipping");
    mark->SetIconSize(size * 3 / 5);
    mark->SetColor(PrimaryShade(5));
    mark->SetRound(size / 4);
    mark->setFixedSize(size, size);

    auto* name = new TQVPanel("Tarvo");
    name->SetAlignment(Qt::AlignHCenter);
    name->SetFont({.Size = size / 4, .Color = Look::Text, .Bold = true});
    return Column({Row({Spacer(), mark, Spacer()}), name});
}
