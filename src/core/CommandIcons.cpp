/*
 * Maps command codes to the names of their pictures through one flat table that is filled once and
 * then searched from the front. Three constant lists are copied into it one after the other, with
 * a running entry number handed from each fill routine to the next, and the rest is padded with
 * empty entries. The sign of a stored code is a flag, not part of the number: a lookup compares
 * absolute values and passes the flag back by making the caller's code negative. Lookups go
 * through the shared CommandIconTable and give an empty name while it is null.
 */
#include "core/CommandIcons.h"

#include <cstdlib>

namespace zevo {

// Owns the table that FindCommandIcon searches. BuildCommandIconTable fills whatever table it is
// handed and does not set this pointer, so the table has to be both filled and stored here before
// lookups find pictures. Null is a valid state and acts like a table without a match.
std::unique_ptr<TCommandIconTable> CommandIconTable;

namespace {

// Stores one entry at the running number and advances it; nothing beyond entry 680.
void Put(TCommandIconTable& table, int& next, int16_t code, const char* name) {
    // When the table is full the entry is dropped without a message and next stays at
    // kCommandIconEntries + 1, so further calls do nothing either. A number below 1 is refused in
    // the same way and is not advanced.
    if (next < 1 || next > kCommandIconEntries) return;
    // The running number counts from 1 and the array from 0, so number 1 goes to Entries[0] and
    // number 680 to Entries[679].
    TCommandIcon& entry = table.Entries[next - 1];
    entry.Code = code;
    entry.IconName = name;
    // The number moves on only after a successful store, so next is at all times the first free
    // entry and next - 1 is the count of entries filled so far, given a start at 1.
    ++next;
}

// One entry of the fill lists: a code (negative when it needs active objects) and its picture.
struct TIconEntry {
    // The sign carries the flag, so a command is listed once, with one sign. Listing both 51 and
    // -51 would leave the later one unreachable, because the search compares absolute values and
    // stops at the first match.
    int16_t code;
    // Points to a string literal, which lives as long as the program. Several codes may share one
    // name, as 60 and 61 do with "SPIEGELN".
    const char* name;
};

}  // namespace

// ---- The fill routines ---------------------------------------------------------------------
// Codes in ascending order of their absolute value; a negative code needs active objects.

constexpr TIconEntry kIcons1[] = {
    {5, "Funktion5"}, {15, "Funktion15"}, {16, "Funktion16"}, {20, "GRENZEN"}, {22, "Funktion22"}, {25, "Funktion25"},
    {26, "LAYOUTFKT"}, {27, "_ARBEITSRAHMEN"}, {28, "Funktion28"}, {29, "Funktion29"}, {30, "Funktion30"},
    {31, "Funktion31"}, {32, "Funktion32"}, {33, "Funktion33"}, {34, "Funktion34"}, {35, "Funktion35"},
    {36, "_NEUSERSCHILD"}, {37, "_NeuSchild"}, {38, "NEUGRAFMARKF2"}, {41, "MarkSuch"}, {43, "SUCHALLE"},
    {44, "ABWAEHLEN"}, {50, "SCHRAFFUR"}, {-51, "SCHRINNE"}, {-52, "SCHRAUSS"}, {-53, "ABRINNEN"}, {-54, "ABRAUSSE"},
    {-55, "BAHNDREH"}, {-56, "StreInKontur"}, {-57, "REIHE"}, {58, "KACHELN"}, {-59, "SpktAufVek"}, {-60, "SPIEGELN"},
    {-61, "SPIEGELN"}, {-62, "DREHEN"}, {-63, "NEIGEN"}, {-66, "MASS"}, {-67, "SCHIEBEXY"}, {-68, "KOPIEREN"},
    {69, "LOESCHEN"}, {-70, "STREPARA"}, {-71, "FRKORR2D"}, {-73, "FRPARABR"}, {-75, "LAYVERSC"}, {-76, "LAYERKOP"},
    {77, "BEZUGSPKT"}, {78, "POLARREIHE"}, {81, "AUSLAYERKOP"}, {82, "EINTAUCH"}, {83, "SpanTiefen"},
    {84, "KONTVEREIN"}, {85, "KONTURINFO"}, {86, "_OpTrimmen"}, {87, "_UMKEHRSCHLIC"}, {93, "LINIENZUG"},
    {94, "BOHRPUNKT"}, {95, "SPLINE"}, {96, "ELLIPSMR"}, {97, "ELLIPSSE"}, {98, "KREIS3P"}, {99, "KRSTANG"},
    {100, "VKRSMR"}, {101, "VKRSSE"}, {102, "POSITA"}, {105, "POSITE"}, {106, "LINIE"}, {107, "FREIHAND"},
    {108, "SCHLIESS"},
};

// General functions, sign jobs, the edit commands that need active objects.
void AddCommandIcons1(TCommandIconTable& table, int& next) {
    // Started with next at 1, this fills entries 1 to 68 and leaves next at 69 for the second
    // list. The loop takes the length from the array itself, so a line added to the list needs no
    // count changed here, but it moves all later entries up by one.
    for (const TIconEntry& entry : kIcons1) Put(table, next, entry.code, entry.name);
}

// Continues above the last code of the first list (108) and runs from 114 to 1743. Few codes here
// carry the flag: 643, 702, 703, 705, 706 and 1405. The sign belongs to the command and not to the
// picture: 701 and 702 both show "FrKorr2D", but only 702 is negative. Names are handed out
// exactly as spelled, so "Reihe" at 706 and "REIHE" at 57 in the first list are different strings
// to a caller that compares them.
constexpr TIconEntry kIcons2[] = {
    {114, "GERADXY"}, {116, "GERADRW"}, {117, "GERAD15"}, {118, "RECHTECK"}, {119, "RECHTEME"}, {120, "RECHTEMD"},
    {121, "RECHTEXY"}, {131, "PUNKT3D"}, {132, "VIELECK"}, {133, "BOEGEN"}, {134, "BOGENRADIUS"}, {135, "LINIEWERT"},
    {136, "LANGLOCH"}, {400, "SKALPROZ"}, {401, "SKALXYZ"}, {410, "EntMarkAlle"}, {411, "MarkPos"},
    {412, "MarkInLayer"}, {413, "_Wegeinfo"}, {414, "Ausschneiden"}, {415, "Kopieren_W"}, {416, "Einfuegen"},
    {417, "GRUPPIEREN"}, {418, "GRUPPIERAUFHEB"}, {520, "Auswahl520"}, {600, "BEMASSUNG"}, {601, "ABSTMESS"},
    {604, "_3DEFFEKT"}, {606, "PLATTEMASS"}, {607, "STARTPKT"}, {611, "ErsBogen"}, {612, "PKTAUSRICHT"},
    {613, "PKTLOESCH"}, {614, "ErsGerade"}, {615, "ErsEcke"}, {616, "ErsKreisBog"}, {617, "PKTEINF"},
    {618, "PKTVERSCH"}, {619, "SEGLOESCH"}, {620, "ABSCHNLOESCH"}, {621, "SEGTEILEN"}, {622, "BOHRMITTE"},
    {623, "Kontur623"}, {624, "LINBREITE"}, {625, "PARALLELEN"}, {626, "STRECKKUERZ"}, {628, "LINIENSTIL"},
    {629, "PKTVERBIND"}, {630, "ECKERUNDEN"}, {631, "KONTTEILEN"}, {632, "UNDO"}, {633, "ErsRechteck"},
    {634, "ErsKreis"}, {635, "ErsEllipse"}, {636, "ReDo"}, {637, "STRVERBIND"}, {638, "PKTANHAENG"},
    {639, "TEILENPKT"}, {641, "ECKEEINSETZ"}, {642, "GLAETTEN"}, {-643, "UmfPosit"}, {644, "Kontur644"},
    {645, "SORTIEREN"}, {646, "Kontur646"}, {647, "_SortManuell"}, {648, "_NESTINGGESLAY"}, {649, "ABSCHGLAETT"},
    {651, "KNOTLOESCH"}, {652, "KNOTEINF"}, {653, "KNOTVERSCH"}, {654, "KNOTMEHR"}, {656, "KNOTWENIGER"},
    {657, "KNOTOK"}, {658, "KNOTUEBERN"}, {659, "KNOTABBR"}, {660, "SCHNITTPKT"}, {661, "Kontur661"},
    {662, "_VERBINDMAN"}, {698, "PARASCHNITT"}, {699, "BEGRENZUNG"}, {700, "Fraesweg"}, {701, "FrKorr2D"},
    {-702, "FrKorr2D"}, {-703, "ZentriereZu"}, {-705, "FrKorr2D"}, {-706, "Reihe"}, {707, "VERLAUF3D"},
    {709, "EINLAGE"}, {710, "GRAVUR"}, {711, "_VERSERTZRECHTS"}, {713, "EINLAGERAEUM"}, {796, "_PCNC_DREHM"},
    {797, "FrKorr2D"}, {798, "Fraesweg"}, {799, "LG1PLATZ"}, {800, "Merkmal800"}, {801, "BOHRMUSTER"},
    {802, "_MultHeadDrill"}, {803, "_RS_Strecke"}, {804, "_RS_Bohrzyklen"}, {805, "Merkmal805"}, {853, "ANFAHREN"},
    {854, "Haltesteg"}, {855, "AUSRAEUMMUST"}, {856, "MERKMALE"}, {857, "Bohrung"}, {858, "JOBLISTE"},
    {859, "EIGENSCHAFT"}, {860, "Haltesteg"}, {861, "Bohrung"}, {944, "Werkzeug"}, {1001, "BAHNOEFFNEN"},
    {1002, "BAHNSPEICH"}, {1003, "FrSpur"}, {1092, "Parameter"}, {1095, "ANZEIGE"}, {1096, "FARBEN"},
    {1097, "AKTOBJBOX"}, {1103, "GRAFIKEINST"}, {1104, "GRAFIKEINST2"}, {1108, "GRAFIKNEU"}, {1201, "ANSICHT3D"},
    {1202, "LAYER3D"}, {1203, "SIMULATION"}, {1204, "SIMEXPORT"}, {1297, "Ansicht1297"}, {1301, "TXTEINPASS"},
    {1302, "_TXZAUSBRUCH"}, {1305, "Text1305"}, {1310, "TXTDREHEN"}, {1311, "DateiNotiz"}, {1318, "_TYPENSCHILD"},
    {1319, "_AUTOSCHILDAUSW"}, {1320, "TXTSCHRIFT"}, {1321, "TXTGROSSKL"}, {1322, "TXTHOEHE"}, {1324, "Text1324"},
    {1325, "Text1325"}, {1326, "Text1326"}, {1327, "Text1327"}, {1328, "Text1328"}, {1329, "Text1329"},
    {1330, "Text1330"}, {1331, "Text1331"}, {1332, "Text1332"}, {1334, "Text1334"}, {1335, "Text1335"},
    {1344, "Text1344"}, {1345, "Text1345"}, {1346, "Text1346"}, {1349, "Text1349"}, {1353, "TXTALLEWAHL"},
    {1355, "TXTZENTRIER"}, {1356, "Text1356"}, {1357, "TXTSPIEGELN"}, {1358, "Text1358"}, {1359, "Text1359"},
    {1360, "Text1360"}, {1367, "TXTINLAYER"}, {1368, "Text1368"}, {1369, "Text1369"}, {1370, "Text1370"},
    {1381, "TEXTE2"}, {1382, "TEXTE3"}, {1383, "TEXTRAHMEN"}, {1384, "TEXTE4"}, {1400, "Text1400"}, {-1405, "SIGN"},
    {1510, "MASSSTNULL"}, {1511, "Massstab1511"}, {1512, "Massstab1512"}, {1513, "Massstab1513"},
    {1514, "Massstab1514"}, {1515, "Massstab1515"}, {1516, "Massstab1516"}, {1517, "Massstab1517"},
    {1518, "Massstab1518"}, {1519, "Massstab1519"}, {1520, "Massstab1520"}, {1521, "Massstab1521"},
    {1523, "Massstab1523"}, {1524, "Massstab1524"}, {1525, "Massstab1525"}, {1526, "Massstab1526"},
    {1527, "Massstab1527"}, {1528, "Massstab1528"}, {1529, "Massstab1529"}, {1530, "MASSSTNUMMER"},
    {1531, "Massstab1531"}, {1532, "Massstab1532"}, {1533, "Massstab1533"}, {1534, "Massstab1534"},
    {1698, "HILFSLINIE"}, {1701, "RELREDO"}, {1702, "RELUNDO"}, {1703, "Relief1703"}, {1704, "Relief1704"},
    {1705, "Relief1705"}, {1709, "Relief1709"}, {1710, "RELSCHNITT"}, {1711, "Relief1711"}, {1712, "Relief1712"},
    {1713, "Relief1713"}, {1714, "Relief1714"}, {1715, "Relief1715"}, {1717, "Relief1717"}, {1718, "Relief1718"},
    {1719, "Relief1719"}, {1720, "RELUMRISS"}, {1721, "Relief1721"}, {1722, "Relief1722"}, {1723, "Relief1723"},
    {1724, "Relief1724"}, {1725, "Relief1725"}, {1726, "Relief1726"}, {1727, "Relief1727"}, {1728, "Relief1728"},
    {1729, "Relief1729"}, {1730, "RELFKTEDIT"}, {1731, "Relief1731"}, {1732, "Relief1732"}, {1733, "Relief1733"},
    {1734, "Relief1734"}, {1735, "Relief1735"}, {1736, "Relief1736"}, {1737, "Relief1737"}, {1738, "Relief1738"},
    {1739, "Relief1739"}, {1740, "RELSKALIER"}, {1741, "Relief1741"}, {1742, "Relief1742"}, {1743, "Relief1743"},
};

// Edit commands, constructions, selection and clipboard, 2D editing, machining, view,
// text and the first relief commands.
void AddCommandIcons2(TCommandIconTable& table, int& next) {
    // Continues at the number the first routine left. With next at 69 the 232 lines fill entries
    // 69 to 300, and next becomes 301.
    for (const TIconEntry& entry : kIcons2) Put(table, next, entry.code, entry.name);
}

// Runs from 1746 to 9999. No code in this list is negative, so a lookup that ends here leaves the
// caller's code as it was. The largest code, 9999, is well inside the range of int16_t, and so is
// its negative; a new code has to stay within 32767 to fit the field.
constexpr TIconEntry kIcons3[] = {
    {1746, "Relief1746"}, {1747, "Relief1747"}, {1748, "Relief1748"}, {1749, "Relief1749"}, {1750, "_InfoReport"},
    {1751, "Relief1751"}, {1752, "Relief1752"}, {1753, "Relief1753"}, {1754, "FOTOGRAVUR"}, {1755, "Foto1755"},
    {1756, "Foto1756"}, {1757, "Foto1757"}, {1758, "Foto1758"}, {1759, "Foto1759"}, {1760, "RELSCHICHT"},
    {1761, "Foto1761"}, {1762, "Foto1762"}, {1763, "Foto1763"}, {1764, "Foto1764"}, {1765, "_PHOTOCUTSCHRAFF"},
    {1767, "Foto1767"}, {1768, "Foto1768"}, {1769, "Foto1769"}, {1770, "RELKAMMKURVE"}, {1771, "Foto1771"},
    {1772, "Foto1772"}, {1773, "Foto1773"}, {1774, "Foto1774"}, {1775, "Foto1775"}, {1776, "Foto1776"},
    {1777, "Foto1777"}, {1778, "Foto1778"}, {1779, "Foto1779"}, {1781, "Foto1781"}, {1782, "Foto1782"},
    {1784, "_RFRDIAGNOSE"}, {1785, "Foto1785"}, {1787, "_FRZEILABR"}, {1788, "_FrParAbr"}, {1789, "_RELIEFFLUTEN"},
    {1790, "_KREUZSCHRAFFUR"}, {1791, "_KREUZSCHRAFFUR"}, {1792, "_StoneBlaster"}, {1793, "_StoneBlaster"},
    {1800, "RELKONTFUELL"}, {1803, "RELKONTUR"}, {1804, "RELLAYEREIN"}, {1805, "REL3DEFFEKT"}, {1806, "RELBEREICH"},
    {1807, "RelWerkz1807"}, {1808, "RelWerkz1808"}, {1809, "RelWerkz1809"}, {1810, "RelWerkz1810"},
    {1811, "_BallFlaeche1"}, {1812, "_RELLIN3D"}, {1813, "RelWerkz1813"}, {1815, "_RELKETTE"}, {1816, "_RELMUSTERFL"},
    {1817, "_RELWEAVE"}, {1818, "_RWEAVES1"}, {1819, "_RMUSTERLINE"}, {1820, "_LEITKURVE"}, {1821, "_SCULPING"},
    {1901, "RelFraes1901"}, {1902, "RelFraes1902"}, {1903, "RelFraes1903"}, {1904, "RelFraes1904"},
    {1910, "_RCHaltesteg"}, {1911, "_RCClrHaltesteg"}, {1912, "RelFraes1912"}, {2001, "Ausraeum2001"},
    {2002, "Ausraeum2002"}, {2004, "Ausraeum2004"}, {2006, "Ausraeum2006"}, {2010, "MEHRFACHWZ"},
    {2011, "KONTAUSRAEUM"}, {2013, "PROFILTIEFE"}, {2022, "ZEICHREIHE"}, {2023, "_TIEFESCHNEIDE"},
    {2900, "Schild2900"}, {2901, "Schild2901"}, {2902, "Schild2902"}, {2903, "Schild2903"}, {2910, "Schild2910"},
    {2911, "Schild2911"}, {2920, "Schild2920"}, {2921, "Schild2921"}, {3001, "Import3001"}, {3002, "FilterLANG"},
    {3003, "FilterLANG"}, {3006, "ADOBE"}, {3008, "FILTERHP"}, {3009, "GERBER"}, {3011, "OEFFNEN"}, {3012, "OEFFNEN"},
    {3014, "VEKIMPORT"}, {3016, "ASCIIIMPORT"}, {3017, "CADDIMPORT"}, {3018, "WMFIMPORT"}, {3019, "MasterCam"},
    {3021, "Baublys"}, {3022, "Kuhlmann"}, {3023, "EXCELLON"}, {3024, "Baublys"}, {3026, "FilterDXF"},
    {3027, "DINISOIMPORT"}, {3028, "APTIMPORT"}, {3029, "NillRitz"}, {3030, "ROVA_ZOR"}, {3093, "Import3093"},
    {3095, "WZBSPEICH"}, {3096, "WZBLADEN"}, {3098, "TEXTDATEI"}, {3101, "FilterLANG"}, {3102, "ADOBE"},
    {3103, "FILTERHP"}, {3104, "FilterDXF"}, {3105, "ASCIIEXPORT"}, {3106, "FilterLANG"}, {3107, "Export3107"},
    {3108, "ISELEXPORT"}, {3109, "FILTERHP"}, {3111, "FilterZVSoft"}, {3112, "Export3112"}, {3113, "SPEICHE"},
    {3114, "SpeichUnter"}, {3115, "Export3115"}, {3116, "Export3116"}, {3117, "DATRON"}, {3118, "Kuhlmann"},
    {3119, "_ROLANDDG"}, {3122, "Baublys"}, {3123, "Export3123"}, {3124, "CADDEXPORT"}, {3125, "MasterCam"},
    {3126, "Baublys"}, {3127, "FilterLANG"}, {3128, "Baublys"}, {3129, "NillRitz"}, {3130, "FilterLANG"},
    {3133, "BILDEXPORT"}, {3134, "DRUCKEXPORT"}, {3185, "NCBERECHNEN"}, {3186, "_MEHRFACHEXPORT"},
    {3187, "_AUTOIMPORT"}, {3192, "PROJECTNeu"}, {3193, "Export3193"}, {3194, "PROJECTOEFFNEN"},
    {3195, "PROJECTSPEICHERN"}, {3196, "EXPORTWIEDER"}, {3197, "KACHELEXPORT"}, {3198, "EXPORTFR"},
    {3199, "EXPGRAFI"}, {3200, "MASCHSTEUER"}, {3208, "Maschine3208"}, {3209, "MASCHPARAM"}, {3210, "MASCHEINRICHT"},
    {3211, "MASCHSPANN"}, {3214, "MASCHFUEHR"}, {3218, "LAUFWERKZ"}, {3223, "WZWECHSEL"}, {3224, "LAUFSTART"},
    {3225, "LAUFAB"}, {3226, "VORSCHAU"}, {3227, "VORSCHAUAB"}, {3228, "ANTASTEN"}, {3232, "Printer16"},
    {3306, "BILDIMPORT"}, {3308, "RelDatei3308"}, {3309, "RELIMPORTK"}, {3310, "RELEXPORT"}, {3311, "RELEXPORTK"},
    {3312, "IMPORTHILFE"}, {3316, "IGESVDA"}, {3401, "Ausgabe3401"}, {3402, "Ausgabe3402"}, {3403, "Ausgabe3403"},
    {3404, "Ausgabe3404"}, {3405, "Ausgabe3405"}, {3406, "Ausgabe3406"}, {3407, "Ausgabe3407"}, {3408, "Ausgabe3408"},
    {3409, "Ausgabe3409"}, {3410, "Ausgabe3410"}, {3411, "Ausgabe3411"}, {3412, "Ausgabe3412"}, {3413, "Ausgabe3413"},
    {3414, "Ausgabe3414"}, {3415, "_MEHRFACHEXPORT"}, {3416, "Ausgabe3416"}, {3417, "Ausgabe3417"},
    {3420, "Ausgabe3420"}, {3421, "Ausgabe3421"}, {3422, "Ausgabe3422"}, {3501, "Steg3501"}, {3502, "Steg3502"},
    {3503, "Steg3503"}, {3504, "Steg3504"}, {3505, "Steg3505"}, {3506, "Steg3506"}, {3507, "Steg3507"},
    {3508, "Steg3508"}, {3509, "Steg3509"}, {3510, "Steg3510"}, {3511, "Steg3511"}, {3512, "_STEGABGEARB"},
    {3513, "Steg3513"}, {3514, "Steg3514"}, {3515, "_STEGOBJWAEHL"}, {3516, "_STEGEINGEBEN"}, {3517, "_STEGLOESCHEN"},
    {3518, "_HALTESTEGE"}, {3520, "Steg3520"}, {6001, "AKTNAVIG"}, {6002, "Navigator6002"}, {6003, "Navigator6003"},
    {6004, "Navigator6004"}, {6005, "RELNAVIG"}, {6902, "_MarkeRec"}, {7901, "KHilfe"}, {7911, "Programm7911"},
    {7937, "LAYERLOESCH"}, {7938, "SCHILDTXTNEU"}, {7942, "_HELP_ANLEIT"}, {8002, "UMRISSSCAN"},
    {8003, "MITTELLINIE"}, {8010, "Scan8010"}, {8013, "Scan8013"}, {8201, "SCANLADEN"}, {8202, "SCANNER"},
    {8203, "SCANPCX"}, {8205, "Scan8205"}, {8207, "Scan8207"}, {8210, "SCANMALEN"}, {8211, "Scan8211"},
    {8212, "Scan8212"}, {8213, "Scan8213"}, {8214, "Scan8214"}, {8215, "Scan8215"}, {8217, "SCANGLAETT"},
    {8218, "Scan8218"}, {8219, "Scan8219"}, {8220, "Scan8220"}, {8221, "Scan8221"}, {8601, "EBENENLADEN"},
    {8602, "EBENENSPEICH"}, {8603, "Projektion8603"}, {8611, "PROFILX"}, {8612, "PROFILY"}, {8622, "Projektion8622"},
    {8701, "Projektion8701"}, {8702, "Projektion8702"}, {8703, "Projektion8703"}, {8704, "Projektion8704"},
    {8705, "Projektion8705"}, {8706, "Projektion8706"}, {8707, "Projektion8707"}, {8711, "Projektion8711"},
    {8712, "Projektion8712"}, {8713, "Projektion8713"}, {8714, "Projektion8714"}, {8715, "Projektion8715"},
    {8716, "Projektion8716"}, {8717, "Projektion8717"}, {8718, "Projektion8718"}, {8719, "Projektion8719"},
    {8720, "Projektion8720"}, {8722, "Projektion8722"}, {8723, "Projektion8723"}, {8724, "Projektion8724"},
    {8725, "Projektion8725"}, {8727, "Projektion8727"}, {8728, "Projektion8728"}, {8729, "_MEHRACHPROJ"},
    {8730, "NEIGUNG"}, {8731, "Projektion8731"}, {8732, "Projektion8732"}, {8733, "Projektion8733"},
    {8734, "Projektion8734"}, {8735, "Projektion8735"}, {8736, "Projektion8736"}, {8741, "Projektion8741"},
    {8742, "Projektion8742"}, {8752, "Projektion8752"}, {8753, "Projektion8753"}, {8754, "Projektion8754"},
    {8755, "Projektion8755"}, {8756, "Projektion8756"}, {8757, "Projektion8757"}, {8758, "Projektion8758"},
    {8759, "Projektion8759"}, {8760, "_AKTNAVIG2"}, {8761, "Projektion8761"}, {8762, "Projektion8762"},
    {8763, "Projektion8763"}, {8765, "Projektion8765"}, {8766, "Projektion8766"}, {8767, "Projektion8767"},
    {8768, "_ZENTRIEREN"}, {8769, "Projektion8769"}, {8771, "STUETZPKT"}, {8772, "Projektion8772"},
    {8773, "Projektion8773"}, {8774, "Projektion8774"}, {8781, "Projektion8781"}, {8782, "Projektion8782"},
    {8783, "Projektion8783"}, {8785, "Projektion8785"}, {8786, "Projektion8786"}, {8790, "Projektion8790"},
    {8791, "PROJVERSCH"}, {8795, "PROJSTART"}, {8796, "Projektion8796"}, {8797, "Projektion8797"}, {8798, "ROLLEN"},
    {8799, "Projektion8799"}, {8800, "VEKOPTIM"}, {8801, "BAHNPRUEF"}, {8802, "FLAECHEN"}, {8804, "OFFENVERB"},
    {8805, "Bahn8805"}, {8850, "_MACHSXYZBC"}, {8915, "Layer8915"}, {8917, "ListeLayer"}, {8971, "FONTIMPORT"},
    {8972, "Schrift8972"}, {8973, "FONTWAHL"}, {8974, "ZEICHENHOLEN"}, {8975, "ZEICHENSPEICH"}, {8978, "GLYPHENUMW"},
    {8979, "ZEICHENWERKZ"}, {8984, "FONTNEU"}, {8986, "UNTERSCHN"}, {8989, "_GRAFIKTOFONT"}, {8992, "_NAECHSTCHAR"},
    {8995, "FONTNEUSKAL"}, {8996, "GLYPHABLAGE"}, {9900, "OK"}, {9902, "Arbeit9902"}, {9911, "ZEICHENEDIT"},
    {9912, "MASSSTAB"}, {9913, "SKALA"}, {9914, "SKALATEXT"}, {9915, "_MEHRACHPROJ"}, {9917, "RASTERBILD"},
    {9920, "TEXTSCHILD"}, {9921, "TEXTZEILWZ"}, {9923, "FOTOARBEIT"}, {9925, "IMPORT"}, {9926, "RELAUSGABE"},
    {9927, "VEKLADEN"}, {9929, "KONTRAEUMEN"}, {9931, "Arbeit9931"}, {9932, "PROJEBENE"}, {9933, "PROJ3PKT"},
    {9934, "PROJZYLINDER"}, {9935, "PROJSATTEL"}, {9936, "PROJELLIPSE"}, {9937, "PROJKEGEL"}, {9938, "PROJPOLYLIN"},
    {9939, "PROJPOLYRAD"}, {9940, "PROJKREUZ"}, {9941, "PROJSTUETZ"}, {9942, "PROJRING"}, {9943, "Arbeit9943"},
    {9944, "Relief"}, {9945, "RELDATEI"}, {9946, "RELBEARB"}, {9947, "RELAUTOKORR"}, {9948, "RELFUNKTION"},
    {9949, "Arbeit9949"}, {9950, "Arbeit9950"}, {9997, "Abbruch"}, {9998, "OK"}, {9999, "ProgEnde"},
};

// Relief, photo engraving, files and exchange filters, machine control, navigators,
// program menu, projections, scans, fonts and workspaces; then the empty entries.
void AddCommandIcons3(TCommandIconTable& table, int& next) {
    // With next at 301 the 375 lines fill entries 301 to 675. The padding loop then writes code 0
    // and an empty name into 676 to 680 and ends with next at 681. Those five entries are all the
    // room left for new commands; beyond them Put would drop lines from the end of this list,
    // beginning with 9999. The loop ends only because Put advances next, so next must be at least
    // 1 on entry: below that Put stores nothing and the number would stand still.
    for (const TIconEntry& entry : kIcons3) Put(table, next, entry.code, entry.name);
    while (next <= kCommandIconEntries) Put(table, next, 0, "");
}

// Overwrites every entry, either from a list or with the padding, so nothing of an earlier content
// survives and the same table may be built again. The result depends only on the three constant
// lists.
void BuildCommandIconTable(TCommandIconTable& table) {
    // Entry numbers start at 1, as Put expects. The one variable is passed by reference through
    // all three routines and is what joins their lists without gaps or overlaps.
    int next = 1;
    AddCommandIcons1(table, next);
    AddCommandIcons2(table, next);
    // Has to be the last call, because it pads the table to its end. A list added after it would
    // find next beyond the last entry, and Put would ignore all of it.
    AddCommandIcons3(table, next);
}

// ---- Searching ----------------------------------------------------------------------------------

void FindIconInTable(const TCommandIconTable& table, int16_t& code, std::string& name) {
    // A plain search from the front that does not rely on the ascending order. If a code were
    // stored twice, the entry nearer the front would win and decide both picture and sign.
    for (const TCommandIcon& entry : table.Entries) {
        // Only the stored code loses its sign; the caller's is compared as it stands. A negative
        // code therefore matches nothing, and a variable already turned to -51 by one lookup gives
        // an empty name in the next unless it is made positive again. Widening to int first keeps
        // the absolute value of even the lowest int16_t representable.
        if (std::abs(int{entry.Code}) != int{code}) continue;
        // The caller gets its own string, which stays valid after ResetCommandIcons has freed the
        // table. Code 0 matches the first padding entry and receives that entry's empty name, the
        // same result as for an unknown code.
        name = entry.IconName.str();
        // The code is known to be positive here, since it equals the absolute value of a negative
        // entry, so the change of sign always gives a negative number. The cast is needed because
        // the minus works in int.
        if (entry.Code < 0) code = static_cast<int16_t>(-code);
        return;
    }
    // Reached only without a match. Clearing matters because callers may reuse a string, which
    // would otherwise still hold the picture of an earlier command.
    name.clear();
}

void FindCommandIcon(int16_t& code, std::string& name) {
    // Without a table the outcome is that of an unknown code: an empty name and an unchanged code.
    // The sign then says nothing about active objects, so a command such as 51 comes back
    // positive.
    if (!CommandIconTable) {
        name.clear();
        return;
    }
    // Code and name are passed on by reference, so the change of sign made by the search reaches
    // the caller of this function directly.
    FindIconInTable(*CommandIconTable, code, name);
}

// Frees the table and leaves the pointer null, which FindCommandIcon tests for. References into
// the old table become invalid, while names already fetched are unaffected. Calling it again
// without a table does nothing, and pictures are found again only once a newly filled table is
// stored.
void ResetCommandIcons() { CommandIconTable.reset(); }

}  // namespace zevo
