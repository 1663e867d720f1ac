// Who saved a stored bill, voucher or paper note last, and when. A person's edit is saved only over the document as it
// was opened, so that two people never overwrite each other's changes, also where no edit lock holds: while the
// application server is away, or with the company's edit locks turned off.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class Tconnection;
class Tu_session;
enum class ChangeOrigin;

struct StampedTable
{
    const char* Table;
    const char* Key;
    const char* Prefix;  // of its columns <prefix>_changes, <prefix>_changed_by and <prefix>_changed_at
};

inline constexpr StampedTable BillStamps{"bill", "Bill_ID", "bill"};
inline constexpr StampedTable PosBillStamps{"pos_bill", "Bill_ID", "bill"};
inline constexpr StampedTable VoucherStamps{"acc_bonds", "Bn_Id", "bn"};
inline constexpr StampedTable PaperNoteStamps{"paper_note", "pn_id", "pn"};

inline const StampedTable& BillStampsOf(bool posBill)
{
    return posBill ? PosBillStamps : BillStamps;
}

struct ChangeStamp
{
    bool Known = false;  // read from the stored document, which was there
    qint64 Changes = 0;  // the saves of this program that it has had, which tell two saves apart
    int UserId = 0;
    QString At = {};  // the server's time to the microsecond; 1899-12-30 until a save of this program writes it

    bool operator==(const ChangeStamp&) const = default;
};

// The stamps that a document's own saves wrote while their commits went unanswered, so that nobody could tell whether
// they were stored: each may be what is stored now, as this program's own save, until one of its saves is confirmed.
// A rollback leaves them as they are.
class UnconfirmedStamps
{
public:
    UnconfirmedStamps() = default;
    UnconfirmedStamps(const UnconfirmedStamps& other)
        : FStamps(std::make_shared<std::vector<ChangeStamp>>(*other.FStamps))
    {
    }
    UnconfirmedStamps& operator=(const UnconfirmedStamps& other)
    {
        *FStamps = *other.FStamps;
        return *this;
    }

    // Of a save that has just written it: kept until the save's commit is confirmed.
    void Written(Tconnection& connection, const ChangeStamp& stamp);
    bool Any() const { return !FStamps->empty(); }
    bool Hold(const ChangeStamp& stamp) const;

private:
    // The save may lie in a transaction that outlives the document, as a bill's voucher does.
    std::shared_ptr<std::vector<ChangeStamp>> FStamps = std::make_shared<std::vector<ChangeStamp>>();
};

// What the person meant to do with the document, which the refusal names.
enum class Meant
{
    Saving,
    Deleting,
};

// As stored now. `lock` holds the row until the transaction ends, so that no other save comes between.
ChangeStamp ReadChangeStamp(Tconnection& connection, const StampedTable& table, int id, bool lock = false);
// Raises 1406, naming who saved the document and when, and saying that nothing was saved, or deleted, unless it is
// stored as `opened`, or as one of its own saves left it whose commit went unanswered. One whose stamp was never read
// passes, unless such a save of it may have been stored.
void RequireUnchanged(Tu_session& session, const StampedTable& table, int id, const ChangeStamp& opened,
                      const UnconfirmedStamps& own, Meant meant = Meant::Saving);
// Of a new document that nothing stored holds under its uuid: raises 1406, saying that it was not saved again, where
// one of its own saves whose commit went unanswered was stored after all and the document was deleted since, as the
// change log, written in each save's and delete's transaction, shows, or the deletes that the log leaves out. Without a
// row in either, nothing tells it from a document never stored.
void RequireNotDeletedSince(Tu_session& session, ChangeOrigin origin, const QString& uuid,
                            const UnconfirmedStamps& own);
// In a delete's transaction, of a document that the change log leaves out but a person saves by itself.
void KeepDeleteOutsideTheLog(Tconnection& connection, ChangeOrigin origin, const QString& uuid);
// Marks the document as saved now by the session's user, and keeps the stamp in `own` until the save is confirmed.
ChangeStamp WriteChangeStamp(Tu_session& session, const StampedTable& table, int id, UnconfirmedStamps& own);
