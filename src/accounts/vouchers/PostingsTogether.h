// Whether the postings of a voucher may go in one statement. Off, each goes alone and every line asks
// for its account's shares and sons, as before, so that a test compares the two.
#pragma once

struct PostingsTogether
{
    static inline bool Allowed = true;
};
