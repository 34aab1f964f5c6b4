// The names of the program's files: the work files in WorkFolder through which the
// commands hand data to each other, and the program's own files. Each name is defined
// here once, beside what the file holds; the modules that read and write a file say its
// layout. Names are bare: WorkFolder (or ProgramFolder) goes in front.
//
// The layer files "Layer<n>.TMP", "WLayer<n>.TMP" and "PLayer<n>.TMP" are named by
// LayerFileName, WLayerFileName and PLayerFileName (core/VectorChannels.h).
#pragma once

namespace zevo {

// ---- Vector work files (13-byte records, no head) ------------------------------------------

// The active objects: the contours taken out of a layer, in the order they were taken.
inline constexpr const char* kActiveObjectsFile = "VekAR1.TMP";
// Scratch file shared by the commands: the rest of a window pick, the pieces of the offset
// engine before they are connected, the contours a workspace shows, the paths of the drilled,
// spiral and helical holes of the machining properties.
inline constexpr const char* kScratchFile = "VekAR2.TMP";
// The offset engine: its index ("VekAR5"), its points ("VekAR6"), the prepared contours
// ("VekAR7"), the offset of the active objects at the corners ("VekAR1.ECK") and the
// connected corner pieces ("VekAR12").
inline constexpr const char* kOffsetIndexFile = "VekAR5.TMP";
inline constexpr const char* kOffsetPointFile = "VekAR6.TMP";
inline constexpr const char* kOffsetPreparedFile = "VekAR7.TMP";
inline constexpr const char* kOffsetCornerFile = "VekAR1.ECK";
inline constexpr const char* kOffsetCornerPiecesFile = "VekAR12.TMP";
// The spill file of the contour split: the part of a long contour that its buffer of 500
// records does not hold.
inline constexpr const char* kContourSpillFile = "VekAR4.TMP";
// The doubled-path removal: the file as it was, read while the file is written anew.
inline constexpr const char* kDoublePathsSourceFile = "VekAR1.BAK";
// The active objects while the user picks some of them out again; the contours of the
// workspaces.
inline constexpr const char* kReselectFile = "VekARH0.TMP";
// The parking file: the active objects while a workspace or a command that needs the
// buffer for itself runs; also the layer file of the relief tools until one is chosen.
inline constexpr const char* kParkingFile = "VekArZw.TMP";
// The copy clipboard of cut, copy and paste.
inline constexpr const char* kCopyClipboardFile = "VekArZwC.TMP";
// The job database: for each machining path a command made, the parameters it was made
// with (core/JobDatabase.h); emptied with the layer files.
inline constexpr const char* kJobDatabaseFile = "RIVIrDB.TMP";
// The frame around the drawing (plate outline of the layout).
inline constexpr const char* kFrameFile = "RAHMEN.TMP";
// The holding tabs of the contours.
inline constexpr const char* kTabsFile = "RCStege.TMP";
// The LANG LDP output of the current drawing.
inline constexpr const char* kLdpFile = "LG_LDP.TMP";

// The preparations of NC output write the path they prepare into a file of their own and
// leave the caller's path file as it is: the path turned for dialect 46, the path with the
// centring records of dialect 55, the copy that snapping works on (the arcs fitted from it
// go to kScratchFile).
inline constexpr const char* kTurnedPathFile = "VekAR3.TMP";
inline constexpr const char* kCentredPathFile = "VekAR4.TMP";
inline constexpr const char* kSnappedPathFile = "VekARSn.TMP";
// The same two files serve the line styles and outlines of the active objects as scratch:
// "VekAR3.TMP" holds a dashed or dotted result before it replaces the active objects, and
// the offsets of an outline; "VekAR4.TMP" the outline pieces that are kept and joined.
inline constexpr const char* kLineStyleResultFile = kTurnedPathFile;
inline constexpr const char* kOutlinePiecesFile = kCentredPathFile;
// A mirrored text line is rendered into "VekAR4.TMP" and read back contour by contour to
// be written reversed; the part of a contour beyond one block goes to "VekAR3.TMP".
inline constexpr const char* kMirroredTextFile = kCentredPathFile;
inline constexpr const char* kMirroredTextSpillFile = kTurnedPathFile;

// The DXF import: the geometry the reader writes ("VekAR3.TMP"), its text lines
// ("VekAR2.TMP", 160-byte TTextLine records), its dash patterns ("Linetype.TMP", 54-byte
// records), the flattened drawing ("VekAR1.TMP") and the pen group being closed
// ("VekAR4.TMP"); the text lines wait in "VekAR10.TMP" while the contours are closed.
inline constexpr const char* kDxfVectorFile = kTurnedPathFile;
inline constexpr const char* kDxfTextFile = kScratchFile;
inline constexpr const char* kDxfLineTypeFile = "Linetype.TMP";
inline constexpr const char* kDxfFlatFile = kActiveObjectsFile;
inline constexpr const char* kDxfGroupFile = kCentredPathFile;
inline constexpr const char* kDxfTextParkingFile = "VekAR10.TMP";
// The SOR import: the records read from the program ("VekAR2.TMP").
inline constexpr const char* kSorImportFile = kScratchFile;

// ---- 2D work files (9-byte records, no head) -------------------------------------------------

// The hatch engine: the contours of a hatching ("VekH2R0"), its lines ("VekH2R1"), and the
// lines of one band before they are linked ("HELP.TMP", 9-byte records despite its name).
inline constexpr const char* kHatchSourceFile = "VekH2R0.H2R";
inline constexpr const char* kHatchLinesFile = "VekH2R1.H2R";
inline constexpr const char* kHatchBandFile = "HELP.TMP";
// The hatching of a vector file assembles its new contents (lines, then the former
// records) in the file of the connected corner pieces before it replaces the file.
inline constexpr const char* kHatchAssemblyFile = kOffsetCornerPiecesFile;

// ---- Sign texts and object properties ---------------------------------------------------------

// The sign texts: a 379-byte header (TSignParams, text/SignText.h) and the text lines.
inline constexpr const char* kSignTextFile = "HS01.TMP";
inline constexpr int kSignTextHeaderSize = 379;
// The copy of the sign text without its deleted lines, before it replaces "HS01.TMP".
inline constexpr const char* kSignTextCopyFile = "HS04.TMP";
// The text lines of the previous sign-text job.
inline constexpr const char* kSignTextJobFile = "HS07.TMP";
// The text list: one line per sign text, edited as plain text (Windows code page).
inline constexpr const char* kTextListFile = "HS05.TMP";
// The object properties (text), their backup and the property block of a drawing file.
inline constexpr const char* kPropertyFile = "EIGENSCH.TMP";
inline constexpr const char* kPropertyBackupFile = "EIGENSCH.BAK";
inline constexpr const char* kPropertyBlockFile = "EIGENSCH.DAT";
// The relief contribution of the last relief-tool run; a stored property takes it over
// as its relief snapshot.
inline constexpr const char* kReliefRunSnapshotFile = "ROSICH.TMR";
// The profile of a relief tool's computation and preview as 13-byte records.
inline constexpr const char* kProfileWorkFile = "SPVERL.TMP";

// ---- Reliefs, scans and pictures ----------------------------------------------------------------

// The working relief and its undo copy; the second and third reliefs of the relief tools
// with their undo copies.
inline constexpr const char* kReliefWorkFile = "RELAR0.TMR";
inline constexpr const char* kReliefWorkBackupFile = "RELAR0.BAK";
// The float working relief, in FloatReliefFolder, while FloatReliefMode is set.
inline constexpr const char* kFloatReliefWorkFile = "SRELAR0.TMR";
inline constexpr const char* kRelief1File = "RELAR1.TMR";
inline constexpr const char* kRelief1BackupFile = "RELAR1.BAK";
inline constexpr const char* kRelief2File = "RELAR2.TMR";
inline constexpr const char* kRelief2BackupFile = "RELAR2.BAK";
// The file previews: the relief an STL mesh is rendered into (the working relief stays as
// it is) and the relief a TIFF picture is converted into; both deleted after drawing.
inline constexpr const char* kStlPreviewReliefFile = "RELARS.TMR";
inline constexpr const char* kTiffPreviewReliefFile = "RELARh.TMR";
// The scan raster.
inline constexpr const char* kScanFile = "Scan0.TMP";
// The background picture under the layers.
inline constexpr const char* kBackgroundPictureFile = "Hintergr.TMH";

// ---- The program's own files ---------------------------------------------------------------------

// The parameter store, the copy a save writes first and the copy of the store before it.
inline constexpr const char* kParamStoreFile = "ZEVO.PAR";
inline constexpr const char* kParamStoreNewCopyFile = "ZEVOBak.PAR";
inline constexpr const char* kParamStorePreviousFile = "ZEVOAlt.PAR";
// A damaged store the start found (of a size other than the store's), kept for a look.
inline constexpr const char* kParamStoreDamagedFile = "ZEVOBad.PAR";
// The character parameters (the font list).
inline constexpr const char* kFontListFile = "ZEVOHZE.PAR";
// The message file and the menu text file (program folder).
inline constexpr const char* kMessageFile = "ZEVO.TX0";
inline constexpr const char* kMenuTextFile = "ZEVO.TXT";
// A menu text file whose lines do not all fill their records is read through this copy
// (work folder), each line cut or filled to its record.
inline constexpr const char* kMenuTextAlignedFile = "ZEVOTXT.TMP";
// The help texts (program folder).
inline constexpr const char* kHelpTextFile = "H4Help.TXT";
// The copy of a help topic shown in the text editor, and the German help texts the help
// viewer falls back to.
inline constexpr const char* kHelpEditorCopyFile = "H4HELP.TMP";
inline constexpr const char* kHelpFallbackFile = "H4Helpde.txt";
// The layer statistics report.
inline constexpr const char* kLayerReportFile = "LAYERINH.TXT";
// The event log and the copy its start-up trim keeps.
inline constexpr const char* kEventLogFile = "MENUREC.TXT";
inline constexpr const char* kEventLogBackupFile = "MENUREC.BAK";
// The report of the installation check.
inline constexpr const char* kInstallationReportFile = "FehlerDatei.TXT";
// The picture archives of the forms and of the program (program folder).
inline constexpr const char* kFormPictureArchive = "ZVSBild.DAT";
inline constexpr const char* kProgramPictureArchive = "ZVSBiPrg.DAT";
// The default output file of the machine output.
inline constexpr const char* kMachineOutputFile = "AUSGABE.TXT";

}  // namespace zevo
