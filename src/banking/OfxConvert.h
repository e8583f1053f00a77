#pragma once

// Turns the text of an OFX document, OFX 1.x SGML or OFX 2.x XML, into well-formed XML that the mapping
// library's tree parses: the 1.x header goes, every element that carries data is closed, blanks at element
// edges and leading plus signs go, and the five standard entities become placeholder words, which string
// values turn back into characters when they are read. From the first pattern step on the text is 7-bit
// ASCII. The conversion reports nothing: text that is not OFX comes out as text the parser refuses.

#include <QString>

#include <string>

class OfxConvert {
public:
    // Throws what the regular-expression library throws on a text it cannot search in bounded time.
    static QString convertOFXToXML(const QString& text);
    // The first OFXHEADER value is above 199.
    static bool isXMLOFX(const QString& text);
    // The first OFXHEADER value; 0 when there is none.
    static long long OFXVersion(const QString& text);
    // The placeholders turned back into "&", "'", nothing, "<" and ">"; a null string stays null.
    static QString restoreStandardXMLEntities(const QString& text);
    // Whole-text match against an ICU pattern; a pattern error is logged and answers false.
    static bool matchesICURegex(const QString& text, const QString& pattern);
    // 7-bit ASCII: accents dropped, anything else without an ASCII form as "?".
    static std::string safeConvert(const QString& text);

    // The steps, for tests.
    void setText(const QString& text);
    QString text() const;
    void convertOFXToXML();
    void workAroundQuillmapProblems();

private:
    void stripWhiteSpace();
    void stripOldOfxHeader();
    void stripAnythingAfterClosingOfx();
    void insertEndTagsAndNewHeader();
    void removeCRAndLFs();
    void trimFieldEdgesOfBlanks();
    void trimLeadingPlusSigns();
    void replaceStandardXMLEntities();
    void fixUnaccompaniedAmpersandsInSelectEntities();
    void fixUnaccompaniedAmpersandsInEntity(const char* pattern);

    bool contains(const char* what) const;
    void replacePlain(const char* what, const char* with);
    void replacePattern(const char* pattern, const char* with);
    std::string& ascii();

    // The text before the first pattern step, and the ASCII bytes from then on.
    QString m_text;
    std::string m_ascii;
    bool m_isAscii = false;
};
