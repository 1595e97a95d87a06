/*
 * Makes up Hungarian film titles, names and addresses by drawing from fixed word lists with the
 * caller's generator. The lists hold UTF-8 text, and the title words are in lower case: the
 * helpers choose the article or capitalize the first letter once a phrase is put together. The
 * module keeps no state that changes between calls, so the results depend only on the generator.
 * Adding, removing or reordering words therefore changes what a given seed yields.
 */
#include "ShopWords.h"

#include <array>
#include <utility>

namespace quendra::shopgen::words {

namespace {

using List = std::vector<std::string_view>;

// Entries must stay in lower case: startsWithVowel() and capitalized() recognize only lower-case
// first letters.
const List kAdjectives = {
    "sötét",   "utolsó",  "elveszett", "titkos",      "néma",       "vörös",    "fekete",  "fehér",
    "halálos", "örök",    "hideg",     "forró",       "rejtett",    "végtelen", "csendes", "vad",
    "bátor",   "kék",     "arany",     "ezüst",       "hosszú",     "nagy",     "kis",     "boldog",
    "szomorú", "tiltott", "első",      "régi",        "új",         "idegen",   "gyilkos", "szerelmes",
    "éjféli",  "ősi",     "hűséges",   "láthatatlan", "elátkozott", "magányos", "vakmerő", "zöld",
};

const List kNouns = {
    "nyár",    "tél",  "erdő",     "város",    "folyó",   "vonat",    "ház",    "kert",   "út",     "éjszaka",
    "csillag", "hajó", "álom",     "szív",     "kapu",    "tükör",    "levél",  "vihar",  "sziget", "angyal",
    "vadász",  "kém",  "nyomozó",  "lovag",    "sárkány", "farkas",   "macska", "kutya",  "robot",  "űrhajó",
    "bolygó",  "hős",  "szomszéd", "tanú",     "játszma", "küldetés", "határ",  "híd",    "torony", "kastély",
    "völgy",   "hegy", "tenger",   "pillanat", "öböl",    "ösvény",   "iskola", "család",
};

// Possessed forms that follow a noun, as in "A sziget titka".
const List kPossessed = {
    "titka",    "árnyéka", "királya",  "szíve", "hangja",     "fénye",  "kapuja", "útja",
    "öröksége", "foglya",  "bosszúja", "vége",  "hercegnője", "lánya",  "fia",    "legendája",
    "rejtélye", "átka",    "ígérete",  "dala",  "kincse",     "őrzője", "hősei",  "utolsó napja",
};

// Each entry brings its own leading space or colon, because it is appended directly to the
// finished title.
const List kSequels = {" 2", " 3", " II.", ": A visszatérés", ": Az újjászületés", ": A kezdet"};

const List kSurnames = {
    "Nagy",   "Kovács",  "Tóth",   "Szabó",   "Horváth",  "Varga",     "Kiss",    "Molnár",
    "Németh", "Farkas",  "Balogh", "Papp",    "Takács",   "Juhász",    "Lakatos", "Mészáros",
    "Oláh",   "Simon",   "Rácz",   "Fekete",  "Szilágyi", "Török",     "Fehér",   "Balázs",
    "Gál",    "Kis",     "Szűcs",  "Kocsis",  "Pintér",   "Fodor",     "Szalai",  "Sipos",
    "Magyar", "Lukács",  "Gulyás", "Biró",    "Király",   "Katona",    "László",  "Jakab",
    "Bogdán", "Sándor",  "Boros",  "Fazekas", "Kelemen",  "Antal",     "Somogyi", "Orosz",
    "Vörös",  "Hegedűs", "Bodnár", "Szőke",   "Vincze",   "Csizmadia", "Győri",   "Pásztor",
};

const List kGivenNames = {
    "László",    "István",  "József",    "János",   "Zoltán",   "Sándor",   "Ferenc",    "Gábor",    "Attila",
    "Péter",     "Tamás",   "Zsolt",     "Tibor",   "András",   "Csaba",    "Imre",      "Lajos",    "György",
    "Balázs",    "Róbert",  "Mihály",    "Károly",  "Béla",     "Dávid",    "Ádám",      "Dániel",   "Máté",
    "Bence",     "Levente", "Gergő",     "Mária",   "Erzsébet", "Katalin",  "Éva",       "Ilona",    "Anna",
    "Zsuzsanna", "Margit",  "Judit",     "Ágnes",   "Andrea",   "Erika",    "Krisztina", "Irén",     "Eszter",
    "Mónika",    "Edit",    "Gabriella", "Szilvia", "Anita",    "Tímea",    "Nikolett",  "Viktória", "Zsófia",
    "Réka",      "Dóra",    "Petra",     "Hanna",   "Lilla",    "Boglárka",
};

// A town with its inclusive postcode range. The weight is relative to the sum of all weights, not
// a percentage.
struct Town {
    std::string_view name;
    int firstPostcode;
    int lastPostcode;
    int weight;
};

// Budapest's postcodes are 1 + district + street digit; the others are their own range.
const std::array kTowns = {
    Town{"Budapest", 1011, 1239, 30},
    Town{"Debrecen", 4024, 4034, 5},
    Town{"Szeged", 6720, 6729, 5},
    Town{"Miskolc", 3525, 3535, 4},
    Town{"Pécs", 7621, 7636, 4},
    Town{"Győr", 9021, 9030, 4},
    Town{"Nyíregyháza", 4400, 4405, 3},
    Town{"Kecskemét", 6000, 6008, 3},
    Town{"Székesfehérvár", 8000, 8002, 3},
    Town{"Szombathely", 9700, 9701, 2},
    Town{"Szolnok", 5000, 5008, 2},
    Town{"Tatabánya", 2800, 2803, 2},
    Town{"Kaposvár", 7400, 7400, 2},
    Town{"Érd", 2030, 2030, 2},
    Town{"Veszprém", 8200, 8200, 2},
    Town{"Békéscsaba", 5600, 5600, 2},
    Town{"Zalaegerszeg", 8900, 8900, 2},
    Town{"Sopron", 9400, 9400, 2},
    Town{"Eger", 3300, 3300, 2},
    Town{"Nagykanizsa", 8800, 8800, 1},
    Town{"Vác", 2600, 2600, 1},
    Town{"Gödöllő", 2100, 2100, 1},
    Town{"Baja", 6500, 6500, 1},
    Town{"Hódmezővásárhely", 6800, 6800, 1},
    Town{"Dunaújváros", 2400, 2400, 1},
    Town{"Szekszárd", 7100, 7100, 1},
    Town{"Esztergom", 2500, 2500, 1},
    Town{"Kiskunfélegyháza", 6100, 6100, 1},
};

const List kStreets = {
    "Kossuth Lajos",
    "Petőfi Sándor",
    "Rákóczi Ferenc",
    "Ady Endre",
    "Dózsa György",
    "József Attila",
    "Arany János",
    "Béke",
    "Szabadság",
    "Fő",
    "Bajcsy-Zsilinszky",
    "Széchenyi István",
    "Deák Ferenc",
    "Jókai Mór",
    "Vörösmarty Mihály",
    "Hunyadi János",
    "Bartók Béla",
    "Kölcsey Ferenc",
    "Táncsics Mihály",
    "Damjanich",
    "Rózsa",
    "Virág",
    "Tavasz",
    "Kert",
    "Liget",
    "Akácfa",
    "Hársfa",
    "Gárdonyi Géza",
    "Móricz Zsigmond",
    "Mátyás király",
};

// Repeated entries weight the common kinds of street.
const List kStreetKinds = {"utca", "utca", "utca", "utca", "utca", "utca", "út", "út", "tér", "köz", "sor"};

// Compares prefixes and not single characters, because an accented vowel takes two bytes in UTF-8.
// Only lower-case vowels match, and an empty word gives false.
bool startsWithVowel(std::string_view word)
{
    static const List vowels = {"a", "e", "i", "o", "u", "á", "é", "í", "ó", "ö", "ő", "ú", "ü", "ű"};
    for (auto v : vowels)
        if (word.starts_with(v))
            return true;
    return false;
}

// Upper-cases the first letter only. Accented letters are replaced as whole two-byte sequences, so
// "éjféli" becomes "Éjféli"; the rest of the text, and text starting with anything else, stays as
// it is.
std::string capitalized(std::string text)
{
    static const std::array<std::pair<std::string_view, std::string_view>, 9> accented = {{
        {"á", "Á"},
        {"é", "É"},
        {"í", "Í"},
        {"ó", "Ó"},
        {"ö", "Ö"},
        {"ő", "Ő"},
        {"ú", "Ú"},
        {"ü", "Ü"},
        {"ű", "Ű"},
    }};
    for (const auto& [lower, upper] : accented) {
        if (std::string_view(text).starts_with(lower))
            return std::string(upper) + text.substr(lower.size());
    }
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Hungarian's definite article is "az" before a vowel.
std::string withArticle(std::string_view phrase)
{
    // The choice depends on the first word of the phrase, whatever its kind: "erdő titka" becomes
    // "Az erdő titka", "néma ház" becomes "A néma ház".
    return std::string(startsWithVowel(phrase) ? "Az " : "A ") + std::string(phrase);
}

} // namespace

// The order matters to the generator, which numbers the categories from 1 by their place here. The
// list is static, so the reference stays valid.
const std::vector<std::string_view>& filmCategories()
{
    static const List categories = {"Akció",  "Vígjáték",  "Dráma",      "Családi",    "Horror",
                                    "Sci-fi", "Animációs", "Dokumentum", "Romantikus", "Thriller"};
    return categories;
}

// Two draws in five give article, adjective and noun ("A sötét nyár"); the other three patterns
// get one in five each: "A nyár titka", "Sötét nyár" and "Nyár és tél". The last one picks its
// nouns independently, so the same noun can appear twice.
std::string filmTitle(Rng& rng)
{
    std::string title;
    switch (rng.below(5)) {
    case 0:
    case 1:
        title = withArticle(std::string(rng.pick(kAdjectives)) + " " + std::string(rng.pick(kNouns)));
        break;
    case 2:
        title = withArticle(std::string(rng.pick(kNouns)) + " " + std::string(rng.pick(kPossessed)));
        break;
    case 3:
        title = capitalized(std::string(rng.pick(kAdjectives)) + " " + std::string(rng.pick(kNouns)));
        break;
    default:
        title = capitalized(std::string(rng.pick(kNouns)) + " és " + std::string(rng.pick(kNouns)));
        break;
    }
    // About 7% of the titles get a sequel ending, whichever pattern they came from.
    if (rng.chance(0.07))
        title += rng.pick(kSequels);
    return title;
}

// The view points into a string literal, so it stays valid for the whole run; the same goes for
// givenName().
std::string_view surname(Rng& rng) { return rng.pick(kSurnames); }

std::string_view givenName(Rng& rng) { return rng.pick(kGivenNames); }

// Picks a town by weight, then a postcode within it, a street, a house number and sometimes a
// floor and door.
std::string address(Rng& rng)
{
    // Summed once, on the first call, so a town can be added without adjusting a total. The
    // present weights add up to 90, which gives Budapest a third of the addresses.
    static const int totalWeight = [] {
        int sum = 0;
        for (const auto& t : kTowns)
            sum += t.weight;
        return sum;
    }();
    int w = static_cast<int>(rng.below(static_cast<std::uint32_t>(totalWeight)));
    const Town* town = &kTowns.front();
    // Each town passed takes its weight off the draw: 33 leaves 3 after Budapest's 30, and 3 < 5
    // selects Debrecen. The draw is below the total, so some town always matches.
    for (const auto& t : kTowns) {
        if (w < t.weight) {
            town = &t;
            break;
        }
        w -= t.weight;
    }
    int postcode = rng.between(town->firstPostcode, town->lastPostcode);
    // Replaces the postcode just drawn, as not every number in Budapest's range is valid: district
    // 7 and digit 3 give 1073, while a final 0 never occurs. The first draw still advances the
    // generator, so skipping it would change later results.
    if (town->name == "Budapest")
        postcode = 1000 + rng.between(1, 23) * 10 + rng.between(1, 9);

    std::string text = std::to_string(postcode) + " " + std::string(town->name) + ", " +
                       std::string(rng.pick(kStreets)) + " " + std::string(rng.pick(kStreetKinds)) + " " +
                       std::to_string(rng.between(1, 120)) + ".";
    // Three addresses in ten get a floor and a door, as in " 3. em. 12."
    if (rng.chance(0.3)) {
        // appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&
        text += ' ';
        text += std::to_string(rng.between(1, 10));
        text += ". em. ";
        text += std::to_string(rng.between(1, 40));
        text += '.';
    }
    return text;
}

} // namespace quendra::shopgen::words
