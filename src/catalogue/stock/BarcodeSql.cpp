// Barcode columns, which may hold several codes separated by blanks. Their collation ignores letter case.
#include "catalogue/stock/StorFunctions.h"

#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

Sql SelectItem(const Sql& expression, const BarcodeColumn& as, const Sql& alias)
{
    return SqlIf(as.AddComma, ",") + expression + SqlIf(as.AddAs, Sql("as {}", alias));
}

}  // namespace

Sql TBc_StorFunctions::GetMatBarocdeCondition(const QString& searchText, bool useLike, const Sql& column) const
{
    Sql code = column;
    if (Options().PosEnableMultiItemBarcode) {
        const Sql codes("concat(' ', {}, ' ')", column);
        const QString word = u' ' + searchText.trimmed() + u' ';
        code = Sql("trim(substring({}, locate({}, {}), char_length({})))", codes, word, codes, word);
    }
    return Sql("{} {} {}", code, useLike ? Sql("like") : Sql("="), QuotedSqlStr(searchText));
}

Sql TBc_StorFunctions::GetBarcodeField(const Sql& column, const BarcodeColumn& as) const
{
    const Sql first("cast(left(substring_index(trim({}), ' ', 1), 40) as char(40))", column);
    return SelectItem(Options().PosEnableMultiItemBarcode ? first : column, as,
                      as.AsFieldNAme.IsEmpty() ? column : as.AsFieldNAme);
}

Sql TBc_StorFunctions::GetMatBarcodeField(const BarcodeColumn& as) const
{
    const Sql ofUnit = GetBarcodeField("ut_barcode");
    return SelectItem(Sql("if({} = '', {}, {})", ofUnit, GetBarcodeField("Material_BarCode"), ofUnit), as,
                      as.AsFieldNAme);
}
