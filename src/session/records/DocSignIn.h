// The sign-off of documents by a chain of users. user_sign_type says who signs a document type at which position;
// each pending or given sign-off is a row of user_sign.
#pragma once

#include "platform/DateTime.h"

class Tu_session;

enum class SignKind
{
    Bond = 1,
    Bill = 3,
};

struct SignedDocument
{
    SignKind Kind;
    int TypeId;
    int Id;
};

// A document's place in its chain, with what a signer's list shows of it.
struct SignStep
{
    SignedDocument Document;
    qint64 Number = 0;
    int UserOrder = 1;
    DateTime Date = {};
    DateTime Time = {};
    int PreLevel = 0;
};

class TDC_DocSignIn
{
public:
    static constexpr int EveryPosition = 0;

    // Asks the first signer at or after the step's position, among the users of the branch and those of every branch.
    // Without such a signer nothing is written.
    static void CheckDocSignIn(Tu_session& session, int branchId, const SignStep& step);
    // Key 0 lets the database choose one.
    static void InsertSginIn(Tu_session& session, const SignStep& step, int userId, bool isAudit, int key = 0);
    // True when someone has signed the document off. Otherwise its pending rows are deleted, unless this is just a
    // check.
    static bool checkSignExist(Tu_session& session, const SignedDocument& document, bool isJustCheck);
    static void DeleteDocSignIn(Tu_session& session, const SignedDocument& document, int userOrder = EveryPosition);
};
