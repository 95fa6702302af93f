/*
 * Turns the process locale into the script library's number, currency and date-time styles, with
 * every text in code page 1251. ToCp1251 converts each text from the character set of the locale
 * named by that text's own category, which CodesetOf caches per locale name; a caller's fallback
 * is used when a text cannot be held. Each date-time format goes through Split, then Without,
 * SeparatorOf and Render. Apart from that cache nothing is kept, so each Current call reads the
 * locale as it is at that moment.
 */
#include "scriptlib/locale_style.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "base/cp1251.h"

namespace zorvik::scriptlib {

namespace {

// The '\0' test is needed because strchr also finds the terminating null, which would otherwise
// make a zero byte a member of every set.
bool In(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Narrow spaces that code page 1251 lacks; the no-break space stands in.
std::string NarrowSpacesToNoBreak(std::string_view utf8) {
    // After each replacement the search resumes at the no-break space just written, which never
    // matches these sequences, so the loop always moves forward.
    static constexpr std::string_view kNarrow[] = {"\xE2\x80\xAF", "\xE2\x80\x89", "\xE2\x80\x87"};
    std::string out(utf8);
    for (std::string_view narrow : kNarrow) {
        for (size_t at = out.find(narrow); at != std::string::npos; at = out.find(narrow, at))
            out.replace(at, narrow.size(), "\xC2\xA0");
    }
    return out;
}

// Converts text to CP1251 in one iconv call. An unknown codeset, an unmappable character without
// transliterate, or an output buffer of twice the input plus four bytes running out all give
// nothing.
std::optional<std::string> Iconv(std::string_view text, const char* codeset, bool transliterate = false) {
    iconv_t cd = iconv_open(transliterate ? "CP1251//TRANSLIT" : "CP1251", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(text);
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || srcLeft != 0) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

// The character set that the texts of one locale category are written in:
// that of the locale the category names, whatever LC_CTYPE says.
std::string CodesetOf(int category) {
    // Keyed by locale name, so a name is looked up only once; a name that cannot be opened is
    // cached with the ASCII fallback too.
    static std::map<std::string, std::string> known;  // locale name -> character set
    const char* name = setlocale(category, nullptr);
    if (!name) return "ANSI_X3.4-1968";
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    std::string codeset = "ANSI_X3.4-1968";
    // Only LC_CTYPE of the named locale is built, because CODESET belongs to it. With LC_TIME at
    // de_DE.UTF-8 and LC_CTYPE at C, LC_TIME texts are read as UTF-8.
    if (locale_t loc = newlocale(LC_CTYPE_MASK, name, nullptr)) {
        codeset = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
    }
    return known.emplace(name, codeset).first->second;
}

// A text of a locale category in code page 1251, or nothing when it has a
// character the code page lacks.
std::optional<std::string> ToCp1251(const char* text, int category) {
    if (!text) return std::nullopt;
    std::string_view s(text);
    // ASCII reads the same in every character set handled here, so the codeset lookup is skipped;
    // an empty text returns here as an empty string, not as nothing.
    if (IsAscii(s)) return std::string(s);
    const std::string codeset = CodesetOf(category);
    if (codeset == "UTF-8") return Utf8ToCp1251(NarrowSpacesToNoBreak(s));
    if (codeset == "CP1251") return std::string(s);
    return Iconv(s, codeset.c_str());
}

// Only a null or unconvertible text takes the fallback; an empty one stays empty, which is why
// some callers check for empty separately.
std::string ToCp1251Or(const char* text, int category, std::string_view fallback) {
    std::optional<std::string> s = ToCp1251(text, category);
    return s ? *s : std::string(fallback);
}

// A day or month name. Letters the code page lacks are written as the
// nearest ones it has ("Maerz" for "März" in German); a name that still does not fit
// gives way to the English one.
std::string LangInfo(nl_item item, std::string_view fallback) {
    // Tries an exact conversion, then a transliterated one from the LC_TIME codeset; a null or
    // empty name goes straight to the fallback.
    const char* s = nl_langinfo(item);
    if (!s || !*s) return std::string(fallback);
    if (std::optional<std::string> name = ToCp1251(s, LC_TIME)) return *name;
    std::optional<std::string> near = Iconv(s, CodesetOf(LC_TIME).c_str(), true);
    // A '?' in the transliterated text is taken to be a letter with no near equivalent, so that
    // name is not used.
    if (near && near->find('?') == std::string::npos) return *near;
    return std::string(fallback);
}

// localeconv gives CHAR_MAX for what the locale leaves open.
int Or(char value, int fallback) { return value == CHAR_MAX ? fallback : value; }

// --- strftime formats ------------------------------------------------------------

struct Piece {
    bool conversion = false;
    char letter = 0;        // the conversion
    std::string literal;    // the text otherwise
    bool unpadded = false;  // "%-d": no leading zero
};

// Splits a strftime format into conversions and literal runs, with the
// composite conversions written out. Flags, widths and the E/O modifiers
// are dropped.
void Split(std::string_view format, const std::string& ampmFormat, std::vector<Piece>& out, int depth = 0) {
    // Consecutive literal characters, including those from %%, %n and %t, join one run. "%d.%m"
    // gives conversion d, literal ".", conversion m.
    auto literal = [&](char c) {
        if (out.empty() || out.back().conversion) out.push_back(Piece{});
        out.back().literal += c;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal(format[i]);
            continue;
        }
        ++i;
        bool unpadded = false;
        while (i < format.size() && In("_-0^#EO123456789", format[i])) unpadded |= format[i++] == '-';
        if (i >= format.size()) break;
        const char c = format[i];
        std::string composite;
        switch (c) {
            case 'D': composite = "%m/%d/%y"; break;
            case 'F': composite = "%Y-%m-%d"; break;
            case 'T': composite = "%H:%M:%S"; break;
            case 'R': composite = "%H:%M"; break;
            case 'r': composite = ampmFormat.empty() ? "%I:%M:%S %p" : ampmFormat; break;
            case '%': literal('%'); continue;
            case 'n':
            case 't': literal(' '); continue;
            default: break;
        }
        if (!composite.empty()) {
            // Composites expand at most two levels deep, and a deeper one is dropped. A 12-hour
            // format that itself contains %r therefore stops after two expansions instead of
            // recursing forever.
            if (depth < 2) Split(composite, ampmFormat, out, depth + 1);
            continue;
        }
        out.push_back(Piece{true, c, {}, unpadded});
    }
}

// The conversions that make up a time of day: hours, minutes, seconds, the am/pm marker, time
// zones and epoch seconds.
bool IsTimeConversion(char c) { return In("HIklMSpPZzs", c); }

bool HasBlank(std::string_view s) { return s.find(' ') != std::string_view::npos; }

// Takes out the conversions `drop` says. Literal text next to one of them
// belonged to it ("%H:%M", "%Y kl %H"): only a blank of it stays. Blanks
// between what is left shrink to one.
template <typename Drop>
std::vector<Piece> Without(const std::vector<Piece>& pieces, Drop drop) {
    // Traced on "%a %b %e %H:%M:%S %Y" with the time parts dropped: the blank before %H stays one
    // blank, both colons go, and the blank after %S stays. The two blanks then merge and shrink to
    // one, giving a, b, e, Y with single blanks between them.
    std::vector<bool> gone(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i) gone[i] = pieces[i].conversion && drop(pieces[i].letter);
    std::vector<Piece> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (gone[i]) continue;
        const Piece& p = pieces[i];
        if (!p.conversion) {
            bool nextToGone = (i > 0 && gone[i - 1]) || (i + 1 < pieces.size() && gone[i + 1]);
            std::string text = p.literal;
            if (nextToGone) {
                if (!HasBlank(text)) continue;
                text = " ";
            }
            if (!kept.empty() && !kept.back().conversion) {
                kept.back().literal += text;
                continue;
            }
            kept.push_back(Piece{false, 0, text, false});
            continue;
        }
        kept.push_back(p);
    }
    for (Piece& p : kept) {
        if (p.conversion || !HasBlank(p.literal)) continue;
        std::string shrunk;
        for (char c : p.literal)
            if (c != ' ' || shrunk.empty() || shrunk.back() != ' ') shrunk += c;
        p.literal = shrunk;
    }
    auto blankOnly = [](const Piece& p) {
        return !p.conversion && p.literal.find_first_not_of(' ') == std::string::npos;
    };
    while (!kept.empty() && blankOnly(kept.front())) kept.erase(kept.begin());
    while (!kept.empty() && blankOnly(kept.back())) kept.pop_back();
    // Dropping " %H:%M" from "%d.%m.%Y %H:%M" leaves a last piece of one blank, which the loops
    // above remove. These steps trim end blanks of longer literals.
    if (!kept.empty() && !kept.front().conversion) {
        std::string& text = kept.front().literal;
        text.erase(0, text.find_first_not_of(' '));
    }
    if (!kept.empty() && !kept.back().conversion) {
        std::string& text = kept.back().literal;
        text.erase(text.find_last_not_of(' ') + 1);
    }
    return kept;
}

// The first literal character that is not a blank, or `fallback`.
std::string SeparatorOf(const std::vector<Piece>& pieces, std::string_view fallback) {
    // Only one byte is taken: "%d.%m.%Y" gives "." and "%Y-%m-%d" gives "-". A format whose
    // literals are all blanks gives the fallback.
    for (const Piece& p : pieces) {
        if (p.conversion) continue;
        size_t at = p.literal.find_first_not_of(' ');
        if (at != std::string::npos) return p.literal.substr(at, 1);
    }
    return std::string(fallback);
}

// Minutes are "nn" so that "mm" stays the month. A conversion with no letters vanishes, while the
// literals around it stay.
std::string_view LettersFor(char conversion) {
    switch (conversion) {
        case 'd': return "dd";
        case 'e': return "d";
        case 'm': return "mm";
        case 'b':
        case 'h': return "mmm";
        case 'B': return "mmmm";
        case 'y': return "yy";
        case 'Y':
        case 'G': return "yyyy";
        case 'a': return "ddd";
        case 'A': return "dddd";
        case 'H':
        case 'I': return "hh";
        case 'k':
        case 'l': return "h";
        case 'M': return "nn";
        case 'S': return "ss";
        case 'p':
        case 'P': return "ampm";
        default: return "";  // time zones, week numbers, centuries: nothing
    }
}

std::string Render(const std::vector<Piece>& pieces, const std::string& separator, char separatorLetter) {
    std::string out;
    for (const Piece& p : pieces) {
        if (p.conversion) {
            std::string_view letters = LettersFor(p.letter);
            // "%-d", "%-H": the single letter, which writes no leading zero.
            if (p.unpadded && letters.size() == 2 && letters != "yy") letters.remove_suffix(1);
            out += letters;
            continue;
        }
        // Text that the pattern would read as letters, quotes or separators
        // goes in quotes; blanks and other punctuation stand as they are.
        std::string quoted;
        auto flush = [&] {
            bool plain = true;
            for (char ch : quoted) {
                // Bytes of 0x80 and above do not count as letters, so Cyrillic literal text is
                // written without quotes.
                if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || In("\"'/:", ch)) plain = false;
            }
            if (plain) {
                out += quoted;
            } else {
                char quote = quoted.find('"') == std::string::npos ? '"' : '\'';
                out += quote + quoted + quote;
            }
            quoted.clear();
        };
        for (size_t i = 0; i < p.literal.size();) {
            // Each occurrence of the locale's separator becomes the separator letter, which the
            // pattern reads as the style's separator: "%d.%m.%Y" with separator "." renders
            // "dd/mm/yyyy".
            if (!separator.empty() && p.literal.compare(i, separator.size(), separator) == 0) {
                flush();
                out += separatorLetter;
                i += separator.size();
            } else {
                quoted += p.literal[i++];
            }
        }
        flush();
    }
    return out;
}

std::string LocaleFormat(nl_item item, std::string_view cFormat) {
    const char* s = nl_langinfo(item);
    // A null or empty format, or one the code page cannot hold, gives the C locale's format.
    if (!s || !*s) return std::string(cFormat);
    return ToCp1251Or(s, LC_TIME, cFormat);
}

}  // namespace

// The long date comes from the date-time format, not the date format. The separators are found
// first because Render turns them into '/' and ':'.
void DeriveFormats(const StrftimeFormats& formats, DateTimeStyle& style) {
    std::vector<Piece> date, time, dateTime;
    Split(formats.date, formats.time12, date);
    Split(formats.time, formats.time12, time);
    Split(formats.dateTime, formats.time12, dateTime);
    style.dateSeparator = SeparatorOf(date, "/");
    style.timeSeparator = SeparatorOf(time, ":");
    style.shortDate = Render(date, style.dateSeparator, '/');
    style.longDate = Render(Without(dateTime, IsTimeConversion), style.dateSeparator, '/');
    style.longTime = Render(time, style.timeSeparator, ':');
    style.shortTime = Render(Without(time, [](char c) { return c == 'S'; }), style.timeSeparator, ':');
}

NumberStyle CurrentNumberStyle() {
    // localeconv returns storage that a later call may overwrite, so every field is copied into
    // the style before returning.
    const lconv* lc = localeconv();
    NumberStyle style;
    style.decimalPoint = ToCp1251Or(lc->decimal_point, LC_NUMERIC, ".");
    if (style.decimalPoint.empty()) style.decimalPoint = ".";
    style.thousandsSeparator = ToCp1251Or(lc->thousands_sep, LC_NUMERIC, "");
    style.grouping = lc->grouping ? lc->grouping : "";
    // Without a thousands separator the grouping is replaced as well, so the C locale gets "," in
    // groups of three; "\3" is one group of three, repeated.
    if (style.thousandsSeparator.empty()) {
        style.thousandsSeparator = ",";
        style.grouping = "\3";
    } else if (style.grouping.empty()) {
        style.grouping = "\3";
    }
    return style;
}

CurrencyStyle CurrentCurrencyStyle() {
    const lconv* lc = localeconv();
    CurrencyStyle style;
    style.number = CurrentNumberStyle();
    // Monetary values override the numeric ones only when non-empty. The monetary grouping is
    // taken only together with a monetary separator, and an empty grouping means groups of three.
    std::string point = ToCp1251Or(lc->mon_decimal_point, LC_MONETARY, "");
    if (!point.empty()) style.number.decimalPoint = point;
    std::string separator = ToCp1251Or(lc->mon_thousands_sep, LC_MONETARY, "");
    if (!separator.empty()) {
        style.number.thousandsSeparator = separator;
        style.number.grouping = lc->mon_grouping && *lc->mon_grouping ? lc->mon_grouping : "\3";
    }
    // A symbol the code page lacks (such as a new currency sign) gives way
    // to the international code ("RUB ").
    std::optional<std::string> symbol = ToCp1251(lc->currency_symbol, LC_MONETARY);
    // Only an unconvertible symbol falls back; an empty one, as in the C locale, stays empty.
    // Trailing blanks of the international code are stripped.
    if (!symbol) {
        std::string code = ToCp1251Or(lc->int_curr_symbol, LC_MONETARY, "");
        while (!code.empty() && code.back() == ' ') code.pop_back();
        symbol = code;
    }
    style.symbol = *symbol;
    // Decimal digits the locale leaves open become 2, and so does any count above 20.
    style.digits = Or(lc->frac_digits, 2);
    if (style.digits > 20) style.digits = 2;
    style.positive = {ToCp1251Or(lc->positive_sign, LC_MONETARY, ""), Or(lc->p_cs_precedes, 1) != 0,
                      Or(lc->p_sep_by_space, 0), Or(lc->p_sign_posn, 1)};
    std::string negative = ToCp1251Or(lc->negative_sign, LC_MONETARY, "-");
    // The C locale's negative sign is empty, so "-" is put in its place.
    style.negative = {negative.empty() ? "-" : negative, Or(lc->n_cs_precedes, 1) != 0, Or(lc->n_sep_by_space, 0),
                      Or(lc->n_sign_posn, 1)};
    return style;
}

DateTimeStyle CurrentDateTimeStyle() {
    static constexpr const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                                "Saturday"};
    static constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr const char* kLongMonths[] = {"January", "February", "March",     "April",
                                                  "May",     "June",     "July",      "August",
                                                  "September", "October", "November", "December"};
    DateTimeStyle style;
    StrftimeFormats formats;
    formats.date = LocaleFormat(D_FMT, "%m/%d/%y");
    formats.time = LocaleFormat(T_FMT, "%H:%M:%S");
    formats.dateTime = LocaleFormat(D_T_FMT, "%a %b %e %H:%M:%S %Y");
    formats.time12 = LocaleFormat(T_FMT_AMPM, "%I:%M:%S %p");
    DeriveFormats(formats, style);
    for (int i = 0; i < 7; ++i) {
        // The day and month items are taken to follow one another from ABDAY_1, DAY_1, ABMON_1 and
        // MON_1, with Sunday and January first.
        style.shortDayNames[i] = LangInfo(ABDAY_1 + i, kShortDays[i]);
        style.longDayNames[i] = LangInfo(DAY_1 + i, kLongDays[i]);
    }
    for (int i = 0; i < 12; ++i) {
        style.shortMonthNames[i] = LangInfo(ABMON_1 + i, kShortMonths[i]);
        style.longMonthNames[i] = LangInfo(MON_1 + i, kLongMonths[i]);
    }
    // Locales without a 12-hour clock give empty markers; they stay empty.
    style.am = ToCp1251Or(nl_langinfo(AM_STR), LC_TIME, "AM");
    style.pm = ToCp1251Or(nl_langinfo(PM_STR), LC_TIME, "PM");
    return style;
}

}  // namespace zorvik::scriptlib
