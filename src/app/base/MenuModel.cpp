/*
 * Describes the main menu bar as plain data: a tree of entries, each a command, a separator or a
 * submenu, with no menu widgets made here. Small factory functions fill in the entries, and
 * MainMenuModel nests them into the ten top-level menus. An entry is told apart by its action, by
 * its tag or by both: numbered commands share one action and differ in the tag, while named
 * entries carry an action of their own. Fields that the factories do not take, such as
 * permissions, are set on a local entry before it is copied into its menu.
 */
#include "app/base/MenuModel.h"

// Makes an entry for the common command handler. The action is the same for every entry made here,
// so the tag is what tells the commands apart, and two entries with the same tag would ask for the
// same command. The title cannot serve for that: "Budget vs. Actual" stands under Budgets with tag
// 213 and under Graphs with tag 909.
MenuEntry MenuEntry::command(int32_t tag, const QString& title, const QString& shortcut) {
    MenuEntry e;
    e.tag = tag;
    e.title = title;
    // The constant is plain character data and the field is a QString, hence the conversion.
    // Whoever handles this action has to look at the tag to know what was chosen.
    e.action = QString::fromLatin1(kHandleMenuCommandAction);
    e.shortcut = shortcut;
    return e;
}

// Makes an entry with an action of its own, so the tag is optional and comes last. There is no
// parameter for a shortcut: a caller that needs one sets the field on the returned entry, as is
// done for Print and Redo. Print and the first Help entry are the two in this menu bar that pass a
// tag here as well.
MenuEntry MenuEntry::named(const QString& action, const QString& title, int32_t tag) {
    MenuEntry e;
    e.tag = tag;
    e.title = title;
    e.action = action;
    return e;
}

// Sets the kind and nothing else; title, action and tag keep the defaults of MenuEntry. Code that
// walks the tree should therefore test the kind before it reads the other fields, and cannot find
// one particular separator by tag or action.
MenuEntry MenuEntry::separator() {
    MenuEntry e;
    e.kind = Kind::Separator;
    return e;
}

// Makes an entry that holds other entries. The list may be empty, which is how the submenus
// without fixed content are described; such a submenu needs an action or a tag by which it can be
// recognized. Since the tag comes after the action, a caller that wants only a tag has to pass an
// empty action, as the Chat submenu does with QString() and 1806.
MenuEntry MenuEntry::submenu(const QString& title, std::vector<MenuEntry> items, const QString& action,
                             int32_t tag) {
    MenuEntry e;
    e.kind = Kind::Submenu;
    e.title = title;
    e.action = action;
    e.tag = tag;
    // The list was taken by value, so moving it here hands the nested entries over without copying
    // the whole subtree once more.
    e.items = std::move(items);
    return e;
}

namespace {

// A submenu that also gets an object name, used for the ten menus of the bar and for Print Forms
// inside the File menu. The name is independent of the title, so "fileMenu" stays the same when
// the title "&File" is reworded or its underlined letter moves. Submenus made directly with
// E::submenu, such as Desktop or Enter Time, have no name set.
MenuEntry menu(const char* objectName, const QString& title, std::vector<MenuEntry> items) {
    MenuEntry e = MenuEntry::submenu(title, std::move(items));
    e.objectName = QString::fromLatin1(objectName);
    return e;
}

// Adds the single character U+2026 and not three full stops, so "Print" becomes a title one
// character longer. By common menu convention it marks a command that asks for something more
// before it acts. Code that compares titles has to expect this character. The text is read as
// UTF-8.
QString ellipsis(const char* text) {
    return QString::fromUtf8(text) + QChar(0x2026);
}

} // namespace

// Builds the whole tree anew on each call and returns it by value, so changing one result does not
// affect the next. The order of the push_back calls is the order of the menus. In titles a single
// "&" marks the underlined letter by Qt's convention, and "&&" stands for a real ampersand:
// "Profit && Loss" reads "Profit & Loss". The ten menus use F, E, L, C, U, V, M, B, R and H, which
// is why Customers marks its second letter (C belongs to Company) and Employees its second (E
// belongs to Edit).
MenuModel MainMenuModel() {
    using E = MenuEntry;
    MenuModel bar;
    // Built apart from the list because a shortcut has to be added to a named entry. The tag 9
    // goes with the action "printTF:", so this entry can be recognized by either of them.
    MenuEntry print = E::named(QStringLiteral("printTF:"), ellipsis("Print"), 9);
    print.shortcut = QStringLiteral("Ctrl+P");
    // The File menu nests two submenus in different ways. Print Forms goes through menu() and so
    // has an object name, and its entries are numbered commands. Desktop goes through E::submenu
    // and has none, and its three entries are named actions without a tag, so they can be told
    // apart by the action alone. The braces are evaluated from the inside out, so a nested list is
    // complete before the menu around it is made.
    bar.push_back(menu("fileMenu", QStringLiteral("&File"),
                       {
                           E::command(326, ellipsis("Back Up")),
                           E::named(QStringLiteral("backupFileToDotMac:"), ellipsis("Back Up Online")),
                           E::command(856, QStringLiteral("Show Company File in Folder")),
                           E::separator(),
                           // The key window prints itself: a report window, a list.
                           print,
                           E::command(852, ellipsis("E-mail")),
                           E::command(853, ellipsis("Print to File")),
                           // The forms queued to be printed, by kind.
                           menu("printFormsMenu", QStringLiteral("Print Forms"),
                                {E::command(159, ellipsis("Invoices")),
                                 E::command(912, ellipsis("Sales Receipts")),
                                 E::command(290, ellipsis("Credit Memos")),
                                 E::command(272, ellipsis("Purchase Orders")),
                                 E::command(855, ellipsis("Estimates")),
                                 E::command(854, ellipsis("All Forms")),
                                 E::command(158, ellipsis("Checks")),
                                 E::command(225, ellipsis("Mailing Labels")),
                                 E::command(312, ellipsis("1099s/1096"))}),
                           E::command(851, ellipsis("E-mail Forms")),
                           E::separator(),
                           E::command(106, ellipsis("Import")),
                           E::command(107, ellipsis("Export Lists")),
                           E::command(349, ellipsis("Export for Other Edition")),
                           E::command(308, ellipsis("Mail Merge")),
                           E::separator(),
                           E::command(408, QStringLiteral("Verify Company Data")),
                           E::command(235, QStringLiteral("Rebuild Company Data")),
                           E::command(259, ellipsis("Condense Data")),
                           E::separator(),
                           E::submenu(QStringLiteral("Desktop"),
                                      {
                                          E::named(QStringLiteral("setDesktopSaveAuto:"),
                                                   QStringLiteral("Save Desktop When Closing")),
                                          E::named(QStringLiteral("setDesktopSaveManual:"),
                                                   QStringLiteral("Save Desktop Only When Asked")),
                                          E::named(QStringLiteral("saveCurrentDesktop:"),
                                                   QStringLiteral("Save Current Desktop")),
                                      }),
                           E::command(102, QStringLiteral("Switch to Multi-user Mode")),
                       }));
    // Like Print, Redo is a named entry whose shortcut is added afterwards. Undo beside it is a
    // numbered command with tag 11 and receives its shortcut as the third argument, so the pair
    // does not reach its handlers in the same way: Redo has its own action, while Undo arrives
    // through the common one.
    MenuEntry redo = E::named(QStringLiteral("redo:"), QStringLiteral("Redo"));
    redo.shortcut = QStringLiteral("Ctrl+Shift+Z");
    // Here the entry redo is copied with its shortcut already set. Insert Subtotal Line (827) and
    // Insert Discount Line (828) are plain commands in this model, without nested entries, so code
    // that later gives them a submenu has to find them by tag. Search is the other entry besides
    // Redo that has its own action.
    bar.push_back(menu("editMenu", QStringLiteral("&Edit"),
                       {
                           E::command(11, QStringLiteral("Undo"), QStringLiteral("Ctrl+Z")),
                           redo,
                           E::separator(),
                           E::named(QStringLiteral("handleSearch:"), ellipsis("Search")),
                           E::separator(),
                           // The key window's transaction commands; its validation titles them.
                           E::command(116, QStringLiteral("New")),
                           E::command(117, QStringLiteral("Delete")),
                           E::command(118, QStringLiteral("Memorize")),
                           E::command(1170, QStringLiteral("Duplicate")),
                           E::command(216, QStringLiteral("Void")),
                           E::command(313, QStringLiteral("Mark as Pending")),
                           E::separator(),
                           // A transaction window's line table; the subtotal and discount items get a
                           // submenu of the company's items while the menu shows.
                           E::command(233, QStringLiteral("Insert Line")),
                           E::command(234, QStringLiteral("Delete Line")),
                           E::command(827, QStringLiteral("Insert Subtotal Line")),
                           E::command(828, QStringLiteral("Insert Discount Line")),
                           E::separator(),
                           // The key window enables it on a stored transaction that has a history.
                           E::command(121, QStringLiteral("Transaction History")),
                           // A list field with the focus opens its list's window.
                           E::command(297, QStringLiteral("Show List")),
                       }));
    // Apart from Payroll Item List, which has its own action and no tag here, the lists are opened
    // by numbered commands. The numbers follow no order of position (Job Type List is 922 between
    // 129 and 130), so an entry can be moved within the menu without renumbering, and nothing
    // should be derived from neighbouring values.
    bar.push_back(
        menu("listsMenu", QStringLiteral("&Lists"),
             {
                 E::command(122, QStringLiteral("Chart of Accounts"), QStringLiteral("Ctrl+A")),
                 E::command(126, QStringLiteral("Item List")),
                 E::command(127, QStringLiteral("Class List")),
                 E::command(125, QStringLiteral("Employee List")),
                 E::command(258, QStringLiteral("Other Names List")),
                 E::named(QStringLiteral("payrollItemList:"), QStringLiteral("Payroll Item List")),
                 E::separator(),
                 E::command(128, QStringLiteral("Customer Type List")),
                 E::command(129, QStringLiteral("Vendor Type List")),
                 E::command(922, QStringLiteral("Job Type List")),
                 E::command(130, QStringLiteral("Payment Method List")),
                 E::command(164, QStringLiteral("Terms List")),
                 E::command(165, QStringLiteral("Ship Method List")),
                 E::command(166, QStringLiteral("Customer Message List")),
                 E::command(930, QStringLiteral("Vehicle List")),
                 E::separator(),
                 E::command(167, QStringLiteral("Memorized Transaction List"), QStringLiteral("Ctrl+T")),
                 E::command(307, QStringLiteral("To Do List")),
             }));
    // Mixes both kinds of entries: the snapshot, the transaction center and the settings have
    // their own actions, the rest are numbered. Chat starts with an empty list and an empty
    // action, so its tag 1806 is the one stable mark by which code can find the submenu to fill
    // it; changing that number here has to go along with the code that looks for it.
    bar.push_back(
        menu("companyMenu", QStringLiteral("&Company"),
             {
                 E::command(1800, QStringLiteral("Home Page")),
                 // Filled by the chat of a shared company; disabled otherwise.
                 E::submenu(QStringLiteral("Chat"), {}, QString(), 1806),
                 E::named(QStringLiteral("companySnapshot:"), QStringLiteral("Company Snapshot")),
                 E::separator(),
                 E::command(168, QStringLiteral("Reminders")),
                 E::named(QStringLiteral("transactionCenter:"), QStringLiteral("Transaction Center")),
                 E::command(143, ellipsis("Set Up Budgets")),
                 E::command(140, QStringLiteral("Make General Journal Entries")),
                 E::separator(),
                 E::command(932, QStringLiteral("Enter Vehicle Mileage")),
                 E::command(931, ellipsis("Mileage Rates")),
                 E::separator(),
                 E::named(QStringLiteral("companySettings:"), ellipsis("Company Settings")),
             }));
    // Customer Center is the one entry of this menu with an action of its own. The two time
    // commands sit one level deeper, in a submenu without action, tag or object name, so a search
    // for tag 806 or 805 has to descend into nested lists and not stop at the entries of the menu
    // itself.
    bar.push_back(menu("customersMenu", QStringLiteral("C&ustomers"),
                       {
                           E::named(QStringLiteral("customerCenter:"), QStringLiteral("Customer Center")),
                           E::separator(),
                           E::command(132, QStringLiteral("Create Invoices"), QStringLiteral("Ctrl+I")),
                           E::command(804, QStringLiteral("Create Estimates")),
                           E::command(135, QStringLiteral("Enter Sales Receipts")),
                           E::command(310, QStringLiteral("Enter Statement Charges")),
                           E::command(160, ellipsis("Create Statements")),
                           E::command(267, ellipsis("Assess Finance Charges")),
                           E::command(133, QStringLiteral("Receive Payments")),
                           E::command(169, QStringLiteral("Create Credit Memos/Refunds")),
                           E::separator(),
                           E::submenu(QStringLiteral("Enter Time"),
                                      {
                                          E::command(806, QStringLiteral("Use Weekly Timesheet")),
                                          E::command(805, QStringLiteral("Time/Enter Single Activity")),
                                      }),
                       }));
    // Built on the same pattern as the Customers menu: the center comes first through its own
    // action, and the remaining entries are numbered commands in three groups. None of them has a
    // shortcut or a permission set here.
    bar.push_back(menu("vendorsMenu", QStringLiteral("&Vendors"),
                       {
                           E::named(QStringLiteral("vendorCenter:"), QStringLiteral("Vendor Center")),
                           E::separator(),
                           E::command(136, QStringLiteral("Enter Bills")),
                           E::command(137, QStringLiteral("Pay Bills")),
                           E::command(254, ellipsis("Pay Sales Tax")),
                           E::separator(),
                           E::command(260, QStringLiteral("Create Purchase Orders")),
                           E::command(265, QStringLiteral("Receive Items")),
                           E::command(261, QStringLiteral("Enter Bill for Received Items")),
                           E::command(285, QStringLiteral("Open Purchase Orders")),
                           E::command(264, QStringLiteral("Adjust Quantity/Value on Hand")),
                       }));
    // The payroll commands are the administrator's and the payroll role's.
    MenuEntry ytdSetup = E::named(QStringLiteral("setUpYTDAmounts:"), ellipsis("Set Up YTD Amounts"));
    // Two role names, each paired with true. The list is written out once, here, and the seven
    // other payroll entries below take it over, so a change in this line reaches all eight. That
    // also fixes the order: this assignment has to come before the others, which would otherwise
    // take over a list that is not yet filled.
    ytdSetup.permissions = {{QStringLiteral("admin"), true}, {QStringLiteral("payroll"), true}};
    MenuEntry payEmployees = E::named(QStringLiteral("payEmployees:"), ellipsis("Pay Employees"));
    // Takes the list as it stands at this moment. No factory has a parameter for permissions,
    // which is why each payroll entry is a local variable and not written directly into the menu's
    // braces. A new payroll command needs the same step, or it goes into the menu without the
    // restriction.
    payEmployees.permissions = ytdSetup.permissions;
    MenuEntry payLiabilities = E::named(QStringLiteral("payLiabilities:"), ellipsis("Pay Payroll Liabilities"));
    payLiabilities.permissions = ytdSetup.permissions;
    MenuEntry adjustLiabilities =
        E::named(QStringLiteral("adjustLiabilities:"), ellipsis("Adjust Payroll Liabilities"));
    adjustLiabilities.permissions = ytdSetup.permissions;
    MenuEntry processW2s = E::named(QStringLiteral("processW2s:"), ellipsis("Process W-2s"));
    processW2s.permissions = ytdSetup.permissions;
    // The one payroll entry that is a numbered command. Its action is shared with the unrestricted
    // commands of the other menus, so the restriction has to sit on the entry, found by tag 521,
    // and cannot be tied to the action.
    MenuEntry payrollForms = E::command(521, ellipsis("Export for Payroll Forms"));
    payrollForms.permissions = ytdSetup.permissions;
    MenuEntry payrollRequestFile =
        E::named(QStringLiteral("wageloopImport:"), ellipsis("Process Payroll Request File"));
    payrollRequestFile.permissions = ytdSetup.permissions;
    MenuEntry onlinePayroll = E::named(QStringLiteral("wageloopWebWindow:"), QStringLiteral("Online Payroll"));
    onlinePayroll.permissions = ytdSetup.permissions;
    // The list decides the order in the menu, not the order in which the locals were made:
    // ytdSetup is built first but stands fourth among the commands. The entries are copied here,
    // so their permissions must be complete by now. The permissions are on the eight commands; the
    // Employees menu itself gets none here.
    bar.push_back(menu("employeesMenu", QStringLiteral("E&mployees"),
                       {payEmployees, payLiabilities, adjustLiabilities, E::separator(), ytdSetup,
                        E::separator(), processW2s, payrollForms, E::separator(), onlinePayroll,
                        payrollRequestFile}));
    // The upper part consists of numbered commands, with Ctrl+W for writing checks. The entries
    // under Online Banking are the opposite: four named actions without a tag, so code that
    // searches by tag does not find them and has to use the action.
    bar.push_back(menu("bankingMenu", QStringLiteral("&Banking"),
                       {
                           E::command(138, QStringLiteral("Write Checks"), QStringLiteral("Ctrl+W")),
                           E::command(134, QStringLiteral("Make Deposits")),
                           E::command(1380, QStringLiteral("Transfer Funds")),
                           E::command(139, QStringLiteral("Enter Credit Card Charges")),
                           E::separator(),
                           E::command(141, QStringLiteral("Reconcile")),
                           E::separator(),
                           E::submenu(QStringLiteral("Online Banking"),
                                      {
                                          E::named(QStringLiteral("showDLTWindow:"),
                                                   QStringLiteral("Downloaded Transactions")),
                                          E::named(QStringLiteral("importWebConnectFile:"),
                                                   ellipsis("Import Statement File")),
                                          E::named(QStringLiteral("showBankingSetup:"),
                                                   ellipsis("Set Up Account for Online Services")),
                                          E::named(QStringLiteral("showPayeeAliases:"),
                                                   QStringLiteral("Renaming Rules")),
                                      }),
                       }));
    // Three kinds of submenus stand here. Memorized, Favorite and Recent Reports are empty and are
    // recognized by an action such as "recentReports:", where Chat in the Company menu uses a tag.
    // The report groups have fixed entries and neither action nor tag of their own. Within them a
    // report is a numbered command, so adding one means an E::command with an unused tag in its
    // group; the last entry under Graphs is the exception and has its own action. Sales Tax
    // Liability (188) belongs to no group and stands directly in the menu.
    bar.push_back(
        menu("reportsMenu", QStringLiteral("&Reports"),
             {
                 E::named(QStringLiteral("reportCenter:"), QStringLiteral("Report Center")),
                 E::separator(),
                 E::submenu(QStringLiteral("Memorized Reports"), {}, QStringLiteral("memorizedReports:")),
                 E::submenu(QStringLiteral("Favorite Reports"), {}, QStringLiteral("favoriteReports:")),
                 E::submenu(QStringLiteral("Recent Reports"), {}, QStringLiteral("recentReports:")),
                 E::separator(),
                 // One submenu per report group; a report joins its group once its kind can be made.
                 E::submenu(QStringLiteral("Financial Statements"),
                            {
                                E::command(172, QStringLiteral("Profit && Loss")),
                                E::command(176, QStringLiteral("Profit && Loss Detail")),
                                E::command(173, QStringLiteral("Profit && Loss Previous Year Comparison")),
                                E::command(255, QStringLiteral("Profit && Loss Year-to-Date Comparison")),
                                E::command(174, QStringLiteral("Profit && Loss by Job")),
                                E::separator(),
                                E::command(177, QStringLiteral("Balance Sheet")),
                                E::command(178, QStringLiteral("Balance Sheet Previous Year Comparison")),
                                E::command(179, QStringLiteral("Balance Sheet Summary")),
                                E::command(180, QStringLiteral("Balance Sheet Detail")),
                                E::separator(),
                                E::command(820, QStringLiteral("Statement of Cash Flows")),
                                E::command(170, QStringLiteral("Cash Flow Forecast")),
                            }),
                 E::submenu(QStringLiteral("Customers and Receivables"),
                            {
                                E::command(183, QStringLiteral("A/R Aging Summary")),
                                E::command(184, QStringLiteral("A/R Aging Detail")),
                                E::command(239, QStringLiteral("Customer Balance Summary")),
                                E::command(241, QStringLiteral("Customer Balance Detail")),
                                E::command(222, QStringLiteral("Open Invoices")),
                                E::command(185, QStringLiteral("Collections Report")),
                                E::separator(),
                                E::command(243, QStringLiteral("Income by Customer Summary")),
                                E::command(244, QStringLiteral("Income by Customer Detail")),
                                E::separator(),
                                E::command(191, QStringLiteral("Transaction List by Customer")),
                            }),
                 E::submenu(QStringLiteral("Sales"),
                            {
                                E::command(218, QStringLiteral("Sales by Customer Summary")),
                                E::command(219, QStringLiteral("Sales by Customer Detail")),
                                E::command(237, QStringLiteral("Sales by Rep Summary")),
                                E::separator(),
                                E::command(181, QStringLiteral("Sales by Item Summary")),
                                E::command(182, QStringLiteral("Sales by Item Detail")),
                            }),
                 E::submenu(QStringLiteral("Jobs, Time && Mileage"),
                            {
                                E::command(813, QStringLiteral("Job Profitability Summary")),
                                E::command(814, QStringLiteral("Job Profitability Detail")),
                                E::command(815, QStringLiteral("Job Estimates vs. Actuals Summary")),
                                E::command(816, QStringLiteral("Job Estimates vs. Actuals Detail")),
                                E::command(817, QStringLiteral("Item Profitability")),
                                E::command(818, QStringLiteral("Item Estimates vs. Actuals")),
                                E::command(826, QStringLiteral("Progress Invoicing")),
                                E::command(821, QStringLiteral("Estimates by Job")),
                                E::command(819, QStringLiteral("Unbilled Costs by Job")),
                                E::separator(),
                                E::command(808, QStringLiteral("Time by Name")),
                                E::command(809, QStringLiteral("Time by Job")),
                                E::command(810, QStringLiteral("Time by Item")),
                                E::command(811, QStringLiteral("Time by Job Detail")),
                                E::separator(),
                                E::command(822, QStringLiteral("Mileage by Vehicle Summary")),
                                E::command(823, QStringLiteral("Mileage by Vehicle Detail")),
                                E::command(824, QStringLiteral("Mileage by Job Summary")),
                                E::command(825, QStringLiteral("Mileage by Job Detail")),
                            }),
                 E::submenu(QStringLiteral("Vendors and Payables"),
                            {
                                E::command(186, QStringLiteral("A/P Aging Summary")),
                                E::command(187, QStringLiteral("A/P Aging Detail")),
                                E::command(240, QStringLiteral("Vendor Balance Summary")),
                                E::command(242, QStringLiteral("Vendor Balance Detail")),
                                E::command(223, QStringLiteral("Unpaid Bills Detail")),
                                E::separator(),
                                E::command(245, QStringLiteral("Expenses by Vendor Summary")),
                                E::command(246, QStringLiteral("Expenses by Vendor Detail")),
                                E::separator(),
                                E::command(192, QStringLiteral("Transaction List by Vendor")),
                                E::separator(),
                                E::command(189, QStringLiteral("1099 Summary")),
                                E::command(210, QStringLiteral("1099 Detail")),
                            }),
                 E::submenu(QStringLiteral("Inventory"),
                            {
                                E::command(280, QStringLiteral("Inventory Valuation Summary")),
                                E::command(281, QStringLiteral("Inventory Valuation Detail")),
                                E::command(277, QStringLiteral("Inventory Stock Status by Item")),
                                E::command(278, QStringLiteral("Inventory Stock Status by Vendor")),
                                E::separator(),
                                E::command(282, QStringLiteral("Physical Inventory Worksheet")),
                                E::command(283, QStringLiteral("Inventory Price List")),
                            }),
                 E::submenu(QStringLiteral("Purchases"),
                            {
                                E::command(275, QStringLiteral("Purchases by Vendor Summary")),
                                E::command(276, QStringLiteral("Purchases by Vendor Detail")),
                                E::command(273, QStringLiteral("Purchases by Item Summary")),
                                E::command(274, QStringLiteral("Purchases by Item Detail")),
                            }),
                 E::submenu(QStringLiteral("Employees && Payroll"),
                            {
                                E::command(506, QStringLiteral("Payroll Summary")),
                                E::command(507, QStringLiteral("Payroll Liabilities")),
                                E::command(520, QStringLiteral("Employee Journal")),
                            }),
                 E::submenu(QStringLiteral("Banking"),
                            {
                                E::command(305, QStringLiteral("Check Detail")),
                                E::command(306, QStringLiteral("Deposit Detail")),
                                E::command(196, QStringLiteral("Missing Checks")),
                            }),
                 E::submenu(QStringLiteral("Accountant and Taxes"),
                            {
                                E::command(215, QStringLiteral("General Ledger")),
                                E::command(190, QStringLiteral("Transactions by Account")),
                                E::command(198, QStringLiteral("Trial Balance")),
                                E::command(199, QStringLiteral("Journal")),
                                E::command(270, QStringLiteral("Audit Trail")),
                                E::separator(),
                                E::command(318, QStringLiteral("Income Tax Summary")),
                                E::command(319, QStringLiteral("Income Tax Detail")),
                            }),
                 E::submenu(QStringLiteral("Budgets"),
                            {
                                E::command(195, QStringLiteral("Budget Overview")),
                                E::command(213, QStringLiteral("Budget vs. Actual")),
                                E::command(236, QStringLiteral("Balance Sheet Budget Overview")),
                                E::command(214, QStringLiteral("Balance Sheet Budget vs. Actual")),
                                E::command(248, QStringLiteral("Profit && Loss Budget by Job")),
                                E::command(249, QStringLiteral("Profit && Loss Budget vs. Actual by Job")),
                            }),
                 E::submenu(QStringLiteral("List"),
                            {
                                E::command(571, QStringLiteral("Customer Phone List")),
                                E::command(573, QStringLiteral("Customer Contact List")),
                                E::command(575, QStringLiteral("Vendor Phone List")),
                                E::command(577, QStringLiteral("Vendor Contact List")),
                                E::command(581, QStringLiteral("Employee Contact List")),
                                E::command(583, QStringLiteral("Other Names Phone List")),
                                E::command(585, QStringLiteral("Other Names Contact List")),
                                E::separator(),
                                E::command(587, QStringLiteral("Item Price List")),
                                E::command(589, QStringLiteral("Item Listing")),
                                E::command(593, QStringLiteral("Account Listing")),
                                E::command(597, QStringLiteral("Terms Listing")),
                                E::command(595, QStringLiteral("To Do Notes")),
                                E::command(599, QStringLiteral("Memorized Transaction Listing")),
                            }),
                 E::submenu(QStringLiteral("Custom Reports"),
                            {
                                E::command(193, QStringLiteral("Summary")),
                                E::command(194, QStringLiteral("Transaction Detail")),
                            }),
                 E::submenu(QStringLiteral("Graphs"),
                            {
                                E::command(200, QStringLiteral("Income and Expense")),
                                E::command(908, QStringLiteral("Net Worth")),
                                E::command(909, QStringLiteral("Budget vs. Actual")),
                                E::command(905, QStringLiteral("Sales")),
                                E::command(906, QStringLiteral("Accounts Receivable")),
                                E::command(907, QStringLiteral("Accounts Payable")),
                                E::named(QStringLiteral("jsPlotTest:"),
                                         QStringLiteral("Income and Expense Trend")),
                            }),
                 E::separator(),
                 E::command(188, QStringLiteral("Sales Tax Liability")),
             }));
    // The first entry carries both its own action and the tag 147, so it can be found either way.
    // Help for This Window goes through the common command handler with 149, and the two others
    // are known by their action alone.
    bar.push_back(menu("helpMenu", QStringLiteral("&Help"),
                       {
                           E::named(QStringLiteral("showHelp:"), QStringLiteral("Tallyfold Help"), 147),
                           E::command(149, QStringLiteral("Help for This Window")),
                           E::named(QStringLiteral("handleGuideMe:"), QStringLiteral("Guide Me")),
                           E::separator(),
                           E::named(QStringLiteral("showTechSupport:"), QStringLiteral("Technical Support")),
                       }));
    return bar;
}
