#pragma once

// A scratch company for the targets whose readers store what they read: made once per process in the
// target's scratch folder, its lists loaded and the phantom user current, as the program's open leaves it.

class EdListCompanyStore;
class TFCompanyFileDoc;

namespace fuzz {

struct ScratchCompany {
    TFCompanyFileDoc* doc = nullptr;
    EdListCompanyStore* lists = nullptr;
};

const ScratchCompany& ScratchCompanyOnce();

} // namespace fuzz
