#include "documents/saving/LinesAlike.h"

#include "catalogue/stock/StorFunctions.h"
#include "documents/lines/BillDetail.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

AlikeValues FromRow(const Row& row, const char* isProcess)
{
    AlikeValues values{.Material = row["mid1"].AsInteger(),
                       .IsProcess = row[isProcess].AsBoolean(),
                       .Service = row["Matserv_id"].AsInteger(),
                       .Serial = row["m_sn"].AsString(),
                       .Expiry = row["expd"].AsDateTime(),
                       .Color = row["bd_colorid"].AsInteger(),
                       .Size = row["bd_sizeid"].AsInteger(),
                       .Source = row["bd_Sourceid"].AsInteger(),
                       .Percent = row["bd_percentid"].AsInteger(),
                       .Length = row["m_length"].AsFloat(),
                       .Width = row["m_width"].AsFloat(),
                       .Height = row["m_height"].AsFloat(),
                       .Notes = row["Acc_Notes"].AsString(),
                       .Price = row["Price"].AsFloat()};
    for (int section = 1; section <= 6; ++section)
        values.Sections[section - 1] = row[QString("Mat_Col%1").arg(section).toLatin1().constData()].AsString();
    if (row.Has("delvstor"))
        values.Store = row["delvstor"].AsInteger();
    return values;
}

// The database compares texts without case and trailing blanks; the notes of a line lose their line breaks on the
// screen.
QString Text(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

QString Notes(QString notes)
{
    return Text(notes.remove(u'\n').remove(u'\r'));
}

}  // namespace

AlikeValues AlikeValues::OfOrigin(const Row& row)
{
    return FromRow(row, "ispr1");
}

AlikeValues AlikeValues::OfFollowUp(const Row& row)
{
    return FromRow(row, "Ispr");
}

AlikeValues AlikeValues::Of(const TDc_bill_detail& line)
{
    AlikeValues values{.Material = line.Material_ID,
                       .IsProcess = line.Is_Process,
                       .Service = line.Mat_serviceId(),
                       .Serial = line.m_sn(),
                       .Expiry = line.Expire_Date(),
                       .Color = line.Colorid(),
                       .Size = line.Sizeid(),
                       .Source = line.Sourceid(),
                       .Percent = line.Percentid(),
                       .Length = line.m_length(),
                       .Width = line.m_width(),
                       .Height = line.m_height(),
                       .Notes = line.Acc_Notes(),
                       .Price = line.Price(),
                       .Store = line.Stor_Id()};
    for (int section = 1; section <= 6; ++section)
        values.Sections[section - 1] = line.Mat_col(section);
    return values;
}

QString KindOf(const Tu_session& session, const AlikeValues& values, AlikeBy by)
{
    const TBC_Options& options = *session.Options;
    const auto number = [&](Extended value) {
        return QString::number(double(session.Functions->RoundValExt(value)), 'f', 10);
    };
    QStringList kind{QString::number(values.Material), values.IsProcess ? "Y" : "N", QString::number(values.Service)};
    // Sections that are units of the item do not keep its lines apart.
    if (session.StorFunctions->CheckMatSection())
        for (const QString& section : values.Sections)
            kind << Text(section);
    if (by.Batch)
        kind << Text(values.Serial);
    if (by.Batch && by.Expiry)
        kind << values.Expiry.Date().ToQDate().toString(Qt::ISODate);
    const std::pair<bool, int> specifications[] = {{options.GroupRefColor, values.Color},
                                                   {options.GroupRefSize, values.Size},
                                                   {options.GroupRefSource, values.Source},
                                                   {options.GroupRefPercent, values.Percent}};
    for (const auto& [wanted, id] : specifications)
        kind << (wanted ? QString::number(id) : QString());
    if (options.grouprefbyDimen)
        kind << number(values.Length) << number(values.Width) << number(values.Height);
    if (options.grouprefbyAccnote)
        kind << Notes(values.Notes);
    if (by.Price)
        kind << number(values.Price);
    if (by.Store)
        kind << QString::number(values.Store);
    return kind.join(QChar(0x1f));
}
