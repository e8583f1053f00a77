/*
 * Defines the names under which notices are posted and observed, and the table that gives each
 * listed name its number. The constants are the keys: a poster and an observer meet only when
 * their texts are equal, and the centre knows nothing of the numbers. GetNotifyEnum turns
 * kNotifyNames into a hash from name to number, for receivers that work with integers. The way
 * back is not unique, since some numbers belong to two names and 0 stands for every name without
 * one. A new numbered notice therefore needs both a constant and a row in the table.
 */
#pragma once

#include <QStringView>

// Names of the program notices carried by the notification bus. Legacy form procedures receive the
// numbered ones as small integers (GetNotifyEnum); those numbers are fixed and must never change.

// Numbered notices (the number is given after each name).
inline constexpr QStringView NOTIFY_NO_MESSAGE = u"NOTIFY_NO_MESSAGE";                               // 0
// Numbers in use begin at 1, which leaves 0 free as the answer for a name without a number. Each
// constant is a view of a string literal, which lives as long as the program, so it can be passed
// around freely; the bus makes a QString of it when it registers or posts.
inline constexpr QStringView NOTIFY_PREFSCHANGED = u"NOTIFY_PREFSCHANGED";                           // 1
inline constexpr QStringView NOTIFY_LAYOUTCHANGED = u"NOTIFY_LAYOUTCHANGED";                         // 2
inline constexpr QStringView NOTIFY_LAYOUTDELETED = u"NOTIFY_LAYOUTDELETED";                         // 3
inline constexpr QStringView NOTIFY_LAYOUTADDED = u"NOTIFY_LAYOUTADDED";                             // 4
inline constexpr QStringView NOTIFY_ACCNTBALCHANGED = u"NOTIFY_ACCNTBALCHANGED";                     // 5
inline constexpr QStringView NOTIFY_GRAPHMSG_NOPAINT = u"NOTIFY_GRAPHMSG_NOPAINT";                   // 6
inline constexpr QStringView NOTIFY_GRAPHMSG_REPARSE = u"NOTIFY_GRAPHMSG_REPARSE";                   // 7
inline constexpr QStringView NOTIFY_GRAPHMSG_NOTIFY_CLOSING = u"NOTIFY_GRAPHMSG_NOTIFY_CLOSING";     // 8
inline constexpr QStringView NOTIFY_GRAPHMSG_PERFORM_CLOSING = u"NOTIFY_GRAPHMSG_PERFORM_CLOSING";   // 9
inline constexpr QStringView NOTIFY_ACOLORCHANGE = u"NOTIFY_ACOLORCHANGE";                           // 10
inline constexpr QStringView NOTIFY_EDLISTCHANGED = u"NOTIFY_EDLISTCHANGED";                         // 11
inline constexpr QStringView NOTIFY_SAVEDESKTOP = u"NOTIFY_SAVEDESKTOP";                             // 12
// Shares 13 with NOTIFY_TRANSMAYADD, so a receiver that sees only the number cannot tell the two
// apart. On the bus they stay separate: an observer of this name is not called for the other one.
inline constexpr QStringView NOTIFY_TRANSADDED = u"NOTIFY_TRANSADDED";                               // 13
inline constexpr QStringView NOTIFY_TRANSMAYADD = u"NOTIFY_TRANSMAYADD";                             // 13
// Shares 14 with NOTIFY_TRANSMAYDELETE2 but not with NOTIFY_TRANSMAYDELETE1, which has 27.
inline constexpr QStringView NOTIFY_TRANSDELETED = u"NOTIFY_TRANSDELETED";                           // 14
inline constexpr QStringView NOTIFY_TRANSMAYDELETE2 = u"NOTIFY_TRANSMAYDELETE2";                     // 14
// Shares 15 with NOTIFY_TRANSMAYCHANGE: GetNotifyEnum gives 15 for either name. Code that must
// treat them differently has to look at the notice's name.
inline constexpr QStringView NOTIFY_TRANSCHANGED = u"NOTIFY_TRANSCHANGED";                           // 15
inline constexpr QStringView NOTIFY_TRANSMAYCHANGE = u"NOTIFY_TRANSMAYCHANGE";                       // 15
inline constexpr QStringView NOTIFY_TRANSLINKCHANGED = u"NOTIFY_TRANSLINKCHANGED";                   // 16
inline constexpr QStringView NOTIFY_PASSWORDLEVELCHANGE = u"NOTIFY_PASSWORDLEVELCHANGE";             // 17
inline constexpr QStringView NOTIFY_GRAPHMSG_CLOSECHILDREN = u"NOTIFY_GRAPHMSG_CLOSECHILDREN";       // 18
inline constexpr QStringView NOTIFY_EDLISTDELETE = u"NOTIFY_EDLISTDELETE";                           // 19
inline constexpr QStringView NOTIFY_OPENSYSTEM = u"NOTIFY_OPENSYSTEM";                               // 20
inline constexpr QStringView NOTIFY_CLOSESYSTEM = u"NOTIFY_CLOSESYSTEM";                             // 21
inline constexpr QStringView NOTIFY_REIMBACCNTCHANGED = u"NOTIFY_REIMBACCNTCHANGED";                 // 22
// Shares 23 with NOTIFY_EDLISTMAYMERGE, while NOTIFY_EDLISTABOUTMERGE has 29 to itself.
inline constexpr QStringView NOTIFY_EDLISTMERGED = u"NOTIFY_EDLISTMERGED";                           // 23
inline constexpr QStringView NOTIFY_EDLISTMAYMERGE = u"NOTIFY_EDLISTMAYMERGE";                       // 23
inline constexpr QStringView NOTIFY_ITEMACCNTCHANGED = u"NOTIFY_ITEMACCNTCHANGED";                   // 24
inline constexpr QStringView NOTIFY_SYSTEMCLOSED = u"NOTIFY_SYSTEMCLOSED";                           // 25
inline constexpr QStringView NOTIFY_SYSTEMINIT = u"NOTIFY_SYSTEMINIT";                               // 26
// With its own number, 27, this one can be told from NOTIFY_TRANSDELETED and
// NOTIFY_TRANSMAYDELETE2 even by a receiver that gets only integers.
inline constexpr QStringView NOTIFY_TRANSMAYDELETE1 = u"NOTIFY_TRANSMAYDELETE1";                     // 27
inline constexpr QStringView NOTIFY_BUILDINGTFTBAR = u"NOTIFY_BUILDINGTFTBAR";                       // 28
inline constexpr QStringView NOTIFY_EDLISTABOUTMERGE = u"NOTIFY_EDLISTABOUTMERGE";                   // 29
inline constexpr QStringView NOTIFY_EDLISTCHANGEWASMAJOR = u"NOTIFY_EDLISTCHANGEWASMAJOR";           // 30
inline constexpr QStringView NOTIFY_CUSTFIELDCHANGED = u"NOTIFY_CUSTFIELDCHANGED";                   // 31
inline constexpr QStringView NOTIFY_LASTCASHSALEDOCNUMCHANGED = u"NOTIFY_LASTCASHSALEDOCNUMCHANGED"; // 32
inline constexpr QStringView NOTIFY_TEJ_TACT_ADDED = u"NOTIFY_TEJ_TACT_ADDED";                       // 33
inline constexpr QStringView NOTIFY_TEJ_TACT_MODIFIED = u"NOTIFY_TEJ_TACT_MODIFIED";                 // 34
inline constexpr QStringView NOTIFY_TEJ_TACT_DELETING = u"NOTIFY_TEJ_TACT_DELETING";                 // 35
inline constexpr QStringView NOTIFY_TEJ_TIMECARD_WRITEBEGIN = u"NOTIFY_TEJ_TIMECARD_WRITEBEGIN";     // 36
inline constexpr QStringView NOTIFY_TEJ_TIMECARD_WRITEDONE = u"NOTIFY_TEJ_TIMECARD_WRITEDONE";       // 37
inline constexpr QStringView NOTIFY_TXLIST_INIT = u"NOTIFY_TXLIST_INIT";                             // 38
inline constexpr QStringView NOTIFY_TXLIST_DESTROY = u"NOTIFY_TXLIST_DESTROY";                       // 39
inline constexpr QStringView NOTIFY_TXLIST_FILTERED = u"NOTIFY_TXLIST_FILTERED";                     // 40
inline constexpr QStringView NOTIFY_TXLIST_REGEN = u"NOTIFY_TXLIST_REGEN";                           // 41
// The numbers jump from 41 to 45, and no name here has 42, 43 or 44. A number therefore cannot be
// worked out from a name's position; it has to be written out in the table.
inline constexpr QStringView NOTIFY_TX_TARGREAD = u"NOTIFY_TX_TARGREAD";                             // 45
inline constexpr QStringView NOTIFY_TL_MASTERREAD = u"NOTIFY_TL_MASTERREAD";                         // 46
inline constexpr QStringView NOTIFY_TX_LINKREAD = u"NOTIFY_TX_LINKREAD";                             // 47
// On and off are two names with two numbers, 48 and 49, so a listener that wants both must
// register for both, for instance with a second addNotification on its forwarder.
inline constexpr QStringView NOTIFY_DLT_SETCLEAREDON = u"NOTIFY_DLT_SETCLEAREDON";                   // 48
inline constexpr QStringView NOTIFY_DLT_SETCLEAREDOFF = u"NOTIFY_DLT_SETCLEAREDOFF";                 // 49
inline constexpr QStringView NOTIFY_VEHICLE_TRIP_ADDED = u"NOTIFY_VEHICLE_TRIP_ADDED";               // 50
inline constexpr QStringView NOTIFY_VEHICLE_TRIP_MODIFIED = u"NOTIFY_VEHICLE_TRIP_MODIFIED";         // 51
// 52 is the highest number in use. A further numbered notice must avoid the numbers above, or
// receivers of integers would confuse it with an existing one.
inline constexpr QStringView NOTIFY_VEHICLE_TRIP_DELETING = u"NOTIFY_VEHICLE_TRIP_DELETING";         // 52

// Notices without a number (GetNotifyEnum gives 0).
inline constexpr QStringView NOTIFY_1099CATEGORYCHANGED = u"NOTIFY_1099CATEGORYCHANGED";
// Names without a number travel on the bus exactly like the numbered ones. Only the integer view
// loses them: they all give 0, the same as NOTIFY_NO_MESSAGE or an unknown text, so a receiver has
// to tell them apart by the notice's name.
inline constexpr QStringView NOTIFY_AUDIT_RECORD_ADDED = u"NOTIFY_AUDIT_RECORD_ADDED";
inline constexpr QStringView NOTIFY_BUDGETCHANGED = u"NOTIFY_BUDGETCHANGED";
inline constexpr QStringView NOTIFY_CFN_CHANGED = u"NOTIFY_CFN_CHANGED";
inline constexpr QStringView NOTIFY_COMPANYNAME_CHANGED = u"NOTIFY_COMPANYNAME_CHANGED";
inline constexpr QStringView NOTIFY_CONTACTSYNCSTART = u"NOTIFY_CONTACTSYNCSTART";
inline constexpr QStringView NOTIFY_CONTEXTSAVE_LOCAL = u"NOTIFY_CONTEXTSAVE_LOCAL";
// Its counterpart NOTIFY_CUSTFIELDCHANGED has the number 31, but this one gives 0, so a receiver
// that goes by number can recognise only the other.
inline constexpr QStringView NOTIFY_CUSTFIELDWILLCHANGE = u"NOTIFY_CUSTFIELDWILLCHANGE";
// The unnumbered names stand in alphabetical order, which is why DID comes before WILL here; the
// order of the constants says nothing about the order of posting.
inline constexpr QStringView NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE = u"NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE";
inline constexpr QStringView NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE = u"NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE";
inline constexpr QStringView NOTIFY_EDLISTACTIVECHANGED = u"NOTIFY_EDLISTACTIVECHANGED";
inline constexpr QStringView NOTIFY_EDLISTRESORTED = u"NOTIFY_EDLISTRESORTED";
inline constexpr QStringView NOTIFY_INVMAYCHANGE = u"NOTIFY_INVMAYCHANGE";
inline constexpr QStringView NOTIFY_NEWACCOUNTCREATED = u"NOTIFY_NEWACCOUNTCREATED";
// The centre matches whole names and has no patterns or groups. A listener interested in added,
// deleted and mutated items registers three times, and the similar TARGETMGR names further down
// are separate again.
inline constexpr QStringView NOTIFY_OBJMGRITEMADDED = u"NOTIFY_OBJMGRITEMADDED";
inline constexpr QStringView NOTIFY_OBJMGRITEMDELETED = u"NOTIFY_OBJMGRITEMDELETED";
inline constexpr QStringView NOTIFY_OBJMGRITEMMUTATED = u"NOTIFY_OBJMGRITEMMUTATED";
inline constexpr QStringView NOTIFY_REG_RESTORE = u"NOTIFY_REG_RESTORE";
inline constexpr QStringView NOTIFY_REPORT_ADD_FAVORITE = u"NOTIFY_REPORT_ADD_FAVORITE";
inline constexpr QStringView NOTIFY_REPORT_REMOVE_FAVORITE = u"NOTIFY_REPORT_REMOVE_FAVORITE";
inline constexpr QStringView NOTIFY_SCDTABLECHANGED = u"NOTIFY_SCDTABLECHANGED";
inline constexpr QStringView NOTIFY_TARGETMGRITEMADDED = u"NOTIFY_TARGETMGRITEMADDED";
inline constexpr QStringView NOTIFY_TARGETMGRITEMDELETED = u"NOTIFY_TARGETMGRITEMDELETED";
inline constexpr QStringView NOTIFY_TARGETMGRITEMMUTATED = u"NOTIFY_TARGETMGRITEMMUTATED";
// Neither this name nor NOTIFY_TRANSLINKCHANGESTOP reaches an observer of NOTIFY_TRANSLINKCHANGED,
// although the texts begin alike; that one has the number 16, these two have none.
inline constexpr QStringView NOTIFY_TRANSLINKCHANGESTART = u"NOTIFY_TRANSLINKCHANGESTART";
inline constexpr QStringView NOTIFY_TRANSLINKCHANGESTOP = u"NOTIFY_TRANSLINKCHANGESTOP";
// Posted (no object) after every print-panel run, printed or not.
inline constexpr QStringView NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL = u"TFPrintingDidCompleteOrUserCancelled";

// One row of the numbering: every notice name with its number (0 for the unnumbered ones).
struct NotifyNameNumber {
    // The lookup key, matched exactly and with regard to case. It must occur in one numbered row
    // only: GetNotifyEnum inserts row by row, so a later row with the same name would replace the
    // earlier number.
    QStringView name;
    // May repeat across rows, because the lookup runs only from name to number. A row with 0 is
    // skipped when the hash is filled and has the same result as no row at all.
    int number;
};

// This table, not the number noted beside a constant, decides what GetNotifyEnum returns, so the
// two must be kept in step. For example, the row for NOTIFY_TX_TARGREAD puts 45 in the hash, and a
// lookup of that name returns 45; the row for NOTIFY_BUDGETCHANGED adds nothing, and its lookup
// falls back to 0. The order of the rows does not affect the result while the names differ.
inline constexpr NotifyNameNumber kNotifyNames[] = {
    {NOTIFY_NO_MESSAGE, 0},
    {NOTIFY_PREFSCHANGED, 1},
    {NOTIFY_LAYOUTCHANGED, 2},
    {NOTIFY_LAYOUTDELETED, 3},
    {NOTIFY_LAYOUTADDED, 4},
    {NOTIFY_ACCNTBALCHANGED, 5},
    {NOTIFY_GRAPHMSG_NOPAINT, 6},
    {NOTIFY_GRAPHMSG_REPARSE, 7},
    {NOTIFY_GRAPHMSG_NOTIFY_CLOSING, 8},
    {NOTIFY_GRAPHMSG_PERFORM_CLOSING, 9},
    {NOTIFY_ACOLORCHANGE, 10},
    {NOTIFY_EDLISTCHANGED, 11},
    {NOTIFY_SAVEDESKTOP, 12},
    {NOTIFY_TRANSADDED, 13},
    {NOTIFY_TRANSMAYADD, 13},
    {NOTIFY_TRANSDELETED, 14},
    {NOTIFY_TRANSMAYDELETE2, 14},
    {NOTIFY_TRANSCHANGED, 15},
    {NOTIFY_TRANSMAYCHANGE, 15},
    {NOTIFY_TRANSLINKCHANGED, 16},
    {NOTIFY_PASSWORDLEVELCHANGE, 17},
    {NOTIFY_GRAPHMSG_CLOSECHILDREN, 18},
    {NOTIFY_EDLISTDELETE, 19},
    {NOTIFY_OPENSYSTEM, 20},
    {NOTIFY_CLOSESYSTEM, 21},
    {NOTIFY_REIMBACCNTCHANGED, 22},
    {NOTIFY_EDLISTMERGED, 23},
    {NOTIFY_EDLISTMAYMERGE, 23},
    {NOTIFY_ITEMACCNTCHANGED, 24},
    {NOTIFY_SYSTEMCLOSED, 25},
    {NOTIFY_SYSTEMINIT, 26},
    {NOTIFY_TRANSMAYDELETE1, 27},
    {NOTIFY_BUILDINGTFTBAR, 28},
    {NOTIFY_EDLISTABOUTMERGE, 29},
    {NOTIFY_EDLISTCHANGEWASMAJOR, 30},
    {NOTIFY_CUSTFIELDCHANGED, 31},
    {NOTIFY_LASTCASHSALEDOCNUMCHANGED, 32},
    {NOTIFY_TEJ_TACT_ADDED, 33},
    {NOTIFY_TEJ_TACT_MODIFIED, 34},
    {NOTIFY_TEJ_TACT_DELETING, 35},
    {NOTIFY_TEJ_TIMECARD_WRITEBEGIN, 36},
    {NOTIFY_TEJ_TIMECARD_WRITEDONE, 37},
    {NOTIFY_TXLIST_INIT, 38},
    {NOTIFY_TXLIST_DESTROY, 39},
    {NOTIFY_TXLIST_FILTERED, 40},
    {NOTIFY_TXLIST_REGEN, 41},
    {NOTIFY_TX_TARGREAD, 45},
    {NOTIFY_TL_MASTERREAD, 46},
    {NOTIFY_TX_LINKREAD, 47},
    {NOTIFY_DLT_SETCLEAREDON, 48},
    {NOTIFY_DLT_SETCLEAREDOFF, 49},
    {NOTIFY_VEHICLE_TRIP_ADDED, 50},
    {NOTIFY_VEHICLE_TRIP_MODIFIED, 51},
    {NOTIFY_VEHICLE_TRIP_DELETING, 52},
    {NOTIFY_1099CATEGORYCHANGED, 0},
    {NOTIFY_AUDIT_RECORD_ADDED, 0},
    {NOTIFY_BUDGETCHANGED, 0},
    {NOTIFY_CFN_CHANGED, 0},
    {NOTIFY_COMPANYNAME_CHANGED, 0},
    {NOTIFY_CONTACTSYNCSTART, 0},
    {NOTIFY_CONTEXTSAVE_LOCAL, 0},
    {NOTIFY_CUSTFIELDWILLCHANGE, 0},
    {NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE, 0},
    {NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE, 0},
    {NOTIFY_EDLISTACTIVECHANGED, 0},
    {NOTIFY_EDLISTRESORTED, 0},
    {NOTIFY_INVMAYCHANGE, 0},
    {NOTIFY_NEWACCOUNTCREATED, 0},
    {NOTIFY_OBJMGRITEMADDED, 0},
    {NOTIFY_OBJMGRITEMDELETED, 0},
    {NOTIFY_OBJMGRITEMMUTATED, 0},
    {NOTIFY_REG_RESTORE, 0},
    {NOTIFY_REPORT_ADD_FAVORITE, 0},
    {NOTIFY_REPORT_REMOVE_FAVORITE, 0},
    {NOTIFY_SCDTABLECHANGED, 0},
    {NOTIFY_TARGETMGRITEMADDED, 0},
    {NOTIFY_TARGETMGRITEMDELETED, 0},
    {NOTIFY_TARGETMGRITEMMUTATED, 0},
    {NOTIFY_TRANSLINKCHANGESTART, 0},
    {NOTIFY_TRANSLINKCHANGESTOP, 0},
};
