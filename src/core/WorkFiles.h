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
//
// The numbered files "VekAR<n>" are each named once below, by the constant that holds the
// name; the names defined after it are the roles other routines give the same file, so one
// block shows everything that writes the file. "Held" says which routine keeps data in the
// file while it calls others, and why those leave it alone.

// "VekAR1.TMP": the active objects, the contours taken out of a layer in the order they were
// taken (core/ActiveObjects.h). Other routines use it once the objects are back in their
// layer or set aside: the radius-corrected path thins its contours into it (the objects wait
// in kParkingFile), the contour relief tool orients its objects in it, the snap-point menu
// copies picked contours into it, the DXF import flattens its drawing into it, the relief
// passes lay their pattern into it and the projection copies a path layer into it to project
// it again.
// Held: the active objects between commands; the snap-point menu first moves them to
// kSnapBufferAsideFile (or, as its snap file, to kScratchFile).
inline constexpr const char* kActiveObjectsFile = "VekAR1.TMP";
inline constexpr const char* kDxfFlatFile = kActiveObjectsFile;
inline constexpr const char* kReliefPatternFile = kActiveObjectsFile;
inline constexpr const char* kProjectAgainFile = kActiveObjectsFile;

// "VekAR1.BAK": the doubled-path removal renames the file it cleans to this name and writes
// the file anew from it (core/DoublePaths.h); the snap-point menu sets the active objects
// aside here while its contour modes use "VekAR1.TMP" as scratch (drawing/SnapModeMenu.h).
// Held: by the snap-point menu until it closes; its modes remove no doubled paths.
inline constexpr const char* kDoublePathsSourceFile = "VekAR1.BAK";
inline constexpr const char* kSnapBufferAsideFile = kDoublePathsSourceFile;

// "VekAR1.ECK": the offset at the corner distance between the radius crossings
// (OffsetToCornerFile), chained at once into kOffsetCornerPiecesFile.
// Held: by no routine beyond that call.
inline constexpr const char* kOffsetCornerFile = "VekAR1.ECK";

// "VekAR2.TMP": the scratch file of the commands. The offset connection writes the stretches
// at the radius here before it chains them (OffsetAndConnect, so every offset with retries and
// every ring of a clearing), and so do the layer and corner offsets of the active objects and
// the engraving offsets; it holds the rest of a window pick, the next source of the contour
// joins, the result of the cut-depth slicing, the paths of drilled, spiral and helical holes,
// the contour and the passes of a text path, the arcs fitted for NC output and for the
// output of calculated paths, the input of the HP-GL job, the data of the position readout,
// the triangles of the STL and SOR previews and the contours a workspace shows. Roles: the DXF
// text lines, the SOR import, the dropped pattern of the relief passes, the raw surface
// offset of the radius-corrected path, the pass-through result of line clearing, the sources
// of the projection in mode 'H' and the object of the relief navigator.
// Held: the snap-point menu keeps the moved active objects here while its modes run (they
// pick from it and write only "VekAR1"). The projection workspace and the relief navigator
// keep their sources or object here between their commands, and the text workspace shows the
// outline of its current line from here; a command of theirs that uses the scratch file (the
// relief passes that the navigator's milling step runs) replaces it.
inline constexpr const char* kScratchFile = "VekAR2.TMP";
inline constexpr const char* kDxfTextFile = kScratchFile;
inline constexpr const char* kSorImportFile = kScratchFile;
inline constexpr const char* kDroppedPatternFile = kScratchFile;
inline constexpr const char* kCorrectedSurfaceFile = kScratchFile;
inline constexpr const char* kLineClearingFile = kScratchFile;
inline constexpr const char* kProjectionSourceFile = kScratchFile;
inline constexpr const char* kReliefObjectFile = kScratchFile;
inline constexpr const char* kDinIsoImportFile = kScratchFile;
inline constexpr const char* kLathePathFile = kScratchFile;

// "VekAR3.TMP": the NC output writes the path turned for dialect 46 here and leaves the
// caller's path file as it is. Roles: the dashed or dotted result of a line style before it
// replaces the active objects, the offsets to both sides of an outline, the spill of a
// mirrored text line, the geometry the DXF reader writes, the character the font editor
// edits, the lift pass of the projection, the finishing path of the radius-corrected path,
// the oriented contours and depth points of the offsets of the active objects, the copy of
// the first radius path of a pocket, the result of a contour join pass, one pass of the
// cut-depth slicing, the clipping scratch of the concentric relief pattern and the source of
// the next parallel of the active objects (the offset itself goes to kScratchFile), and the
// stretch being joined by the stretch joins of the drawing edits.
// Held: the font editor keeps its character here for its whole loop; the commands it runs
// that go through the file (taking, storing, spacing and scaling characters) replace it on
// purpose. The radius-corrected path keeps its finishing path here until its clearing has
// copied it for the hatching (it appends the copy it loaded before); the offset of the
// active objects after orientation offsets from here, and the offset routines it calls
// write "VekAR2", "5" to "7", "9" and "10" only.
inline constexpr const char* kTurnedPathFile = "VekAR3.TMP";
inline constexpr const char* kLineStyleResultFile = kTurnedPathFile;
inline constexpr const char* kOutlineOffsetsFile = kTurnedPathFile;
inline constexpr const char* kMirroredTextSpillFile = kTurnedPathFile;
inline constexpr const char* kDxfVectorFile = kTurnedPathFile;
inline constexpr const char* kGlyphWorkFile = kTurnedPathFile;
inline constexpr const char* kProjectionLiftFile = kTurnedPathFile;
inline constexpr const char* kCorrectedFinishingFile = kTurnedPathFile;
inline constexpr const char* kOrientedContoursFile = kTurnedPathFile;
inline constexpr const char* kFirstPathCopyFile = kTurnedPathFile;
inline constexpr const char* kJoinPassFile = kTurnedPathFile;
inline constexpr const char* kDepthPassFile = kTurnedPathFile;
inline constexpr const char* kParallelSourceFile = kTurnedPathFile;
// The laser job moved into the laser's frame, which the job then reads.
inline constexpr const char* kLaserFrameFile = kTurnedPathFile;
inline constexpr const char* kJoinedStretchFile = kTurnedPathFile;
inline constexpr const char* kDinIsoFlatFile = kTurnedPathFile;

// "VekAR4.TMP": the NC output writes the path with the centring records of dialect 55 here.
// Roles: the outline pieces that are kept and joined, the rendered mirrored text line read
// back contour by contour, the pen group of a DXF import being closed, the scratch file of
// the font editor, the spill of the contour split (the part of a long contour that its
// buffer of 500 records does not hold) and the path portion the cut-depth slicing cuts.
// Held: the DXF import keeps a pen group here while it closes it (the joins use "VekAR2",
// "3" and "5"); the cut-depth slicing keeps its portion here while the passes are written
// through "VekAR3".
inline constexpr const char* kCentredPathFile = "VekAR4.TMP";
inline constexpr const char* kOutlinePiecesFile = kCentredPathFile;
inline constexpr const char* kMirroredTextFile = kCentredPathFile;
inline constexpr const char* kDxfGroupFile = kCentredPathFile;
inline constexpr const char* kFeatureObjectFile = kCentredPathFile;  // one object or hole of a machining property
inline constexpr const char* kGlyphScratchFile = kCentredPathFile;
inline constexpr const char* kContourSpillFile = kCentredPathFile;
inline constexpr const char* kDepthPortionFile = kCentredPathFile;

// The offset engine (toolpath/OffsetEngine.h): its index ("VekAR5"), its points ("VekAR6")
// and its prepared contours ("VekAR7"). The offset result routines read all three.
// Held: one engine run is cut at several distances (the rings of a batch, the steps of the
// contour relief tool, the finishing offset of a text path); nothing between those cuts runs
// the engine, joins contours or makes a contour-guided pattern.
// "VekAR5.TMP" also receives the closed and oriented contours of CloseAndOrientContours.
inline constexpr const char* kOffsetIndexFile = "VekAR5.TMP";
inline constexpr const char* kJoinedContoursFile = kOffsetIndexFile;
// "VekAR6.TMP" also holds the contours of the contour-guided patterns, in group order, and
// "VekAR7.TMP" the same oriented by nesting; the patterns read their groups from "VekAR6"
// while they make each group's pattern, and nothing they call runs the offset engine.
inline constexpr const char* kOffsetPointFile = "VekAR6.TMP";
inline constexpr const char* kGuideContourFile = kOffsetPointFile;
inline constexpr const char* kOffsetPreparedFile = "VekAR7.TMP";
inline constexpr const char* kGuideOrientedFile = kOffsetPreparedFile;

// "VekAR8.TMP": the second ring file of a clearing by offset rings (toolpath/OffsetRings.h,
// AppendOffsetRings): the two ring files are source and result of successive rings or
// batches in turn. Roles: the offset of the 2D method of the radius-corrected path, the
// copies of the calculated paths that ExportMultiple collects.
// Held: within one clearing; the radius-corrected path copies its 2D offset into its
// finishing path before the clearing that uses this file runs. ExportMultiple collects its
// copies here while the calculation runs again for each copy: the text objects become paths
// without ring clearings, and their mirrored lines go through "VekAR3" and "VekAR4".
inline constexpr const char* kSecondRingFile = "VekAR8.TMP";
inline constexpr const char* kCorrected2DFile = kSecondRingFile;
inline constexpr const char* kExportCopiesFile = kSecondRingFile;

// "VekAR9.TMP": the contours thinned for the offset engine (the offset of a contour file,
// each ring batch, the offsets of the active objects, the contour relief tool, text paths).
// Roles: the hatch lines of the radius-corrected path, the pattern of one group of the
// contour-guided patterns.
// Held: the radius-corrected path keeps its hatch lines here while the hatch engine and the
// linking run; they use the hatch engine's files and call no offset routine.
inline constexpr const char* kThinnedContoursFile = "VekAR9.TMP";
inline constexpr const char* kCorrectedHatchFile = kThinnedContoursFile;
inline constexpr const char* kGuideGroupFile = kThinnedContoursFile;

// "VekAR10.TMP": the path a toolpath command builds before it goes into a layer: the offset
// or the linked rings of the active objects, the offset of a text path with its hatching.
// Roles: the boundary a pocket of rings appends besides its first ring, the rings of the
// radius-corrected path and of the relief pattern D, the offset contours of one distance of
// the contour relief tool, one group's pattern split at its contours, and the DXF text lines
// while the imported contours are closed.
// Held: the clearings collect their rings here while the ring routines run, which write it
// only as their target (PocketWithRings also appends its boundary to it); the DXF import
// parks its text lines here while the contours are closed (the joins use "VekAR2", "3" and
// "5"); a text path keeps its offset here while the hatching (through "VekAR12") and the
// depth passes run.
inline constexpr const char* kPathBuildFile = "VekAR10.TMP";
inline constexpr const char* kPocketBoundaryFile = kPathBuildFile;
inline constexpr const char* kFeatureOffsetFile = kPathBuildFile;  // each offset of a machining property
inline constexpr const char* kCorrectedRingFile = kPathBuildFile;
inline constexpr const char* kReliefRingFile = kPathBuildFile;
inline constexpr const char* kContourReliefOffsetFile = kPathBuildFile;
inline constexpr const char* kGuideSplitFile = kPathBuildFile;
inline constexpr const char* kDxfTextParkingFile = kPathBuildFile;

// "VekAR11.TMP": the first ring file of a clearing by offset rings, where the first ring (or
// the contours the rings start from) is put. Roles: the boundary contours of the relief
// patterns D, E and F oriented by nesting, from which their rings start; the finishing
// contour of a text path whose tool leaves an allowance.
// Held: only within one clearing, whose ring routines read it as their start; a text path
// writes its finishing contour from the engine run that made its offset and hands both
// straight to the depth passes.
inline constexpr const char* kFirstRingFile = "VekAR11.TMP";
inline constexpr const char* kReliefOrientedFile = kFirstRingFile;
inline constexpr const char* kTextFinishingFile = kFirstRingFile;

// "VekAR12.TMP": the corner pieces chained by OffsetToCornerFile. Roles: the hatching of a
// vector file assembles its new contents (lines, then the former records) here before it
// replaces the file; a clearing reverses its boundary contours here before it appends them.
// Held: by no routine beyond the call that writes it.
inline constexpr const char* kOffsetCornerPiecesFile = "VekAR12.TMP";
inline constexpr const char* kHatchAssemblyFile = kOffsetCornerPiecesFile;
inline constexpr const char* kReversedBoundaryFile = kOffsetCornerPiecesFile;

// The active objects while the user picks some of them out again; the contours of the
// workspaces.
inline constexpr const char* kReselectFile = "VekARH0.TMP";
// The parking file: the active objects while a workspace or a command that needs the
// buffer for itself runs (the radius-corrected path orients them into it); also the layer
// file of the relief tools until one is chosen, and the boundary contours of the relief
// passes.
inline constexpr const char* kParkingFile = "VekArZw.TMP";
// The boundary contours of the relief passes: the parking file with its arcs, ellipses and
// curves turned into points, written by the boundary check before every relief milling run.
inline constexpr const char* kReliefBoundaryFile = "VekArZwP.TMP";
// The copy clipboard of cut, copy and paste.
inline constexpr const char* kCopyClipboardFile = "VekArZwC.TMP";
// The copy of the NC path that snapping works on (the arcs fitted from it go to
// kScratchFile).
inline constexpr const char* kSnappedPathFile = "VekARSn.TMP";
// The job database: for each machining path a command made, the parameters it was made
// with (core/JobDatabase.h); emptied with the layer files.
inline constexpr const char* kJobDatabaseFile = "RIVIrDB.TMP";
// The frame around the drawing (plate outline of the layout).
inline constexpr const char* kFrameFile = "RAHMEN.TMP";
// The holding tabs of the contours.
inline constexpr const char* kTabsFile = "RCStege.TMP";
// The LANG LDP output of the current drawing.
inline constexpr const char* kLdpFile = "LG_LDP.TMP";

// The DXF import uses "VekAR3" (kDxfVectorFile), "VekAR2" (kDxfTextFile, 160-byte TTextLine
// records), "VekAR1" (kDxfFlatFile), "VekAR4" (kDxfGroupFile) and "VekAR10"
// (kDxfTextParkingFile), and its dash patterns (54-byte records) in this file.
inline constexpr const char* kDxfLineTypeFile = "Linetype.TMP";

// ---- 2D work files (9-byte records, no head) -------------------------------------------------

// The hatch engine: the contours of a hatching ("VekH2R0"), its lines ("VekH2R1"), and the
// lines of one band before they are linked ("HELP.TMP", 9-byte records despite its name).
inline constexpr const char* kHatchSourceFile = "VekH2R0.H2R";
inline constexpr const char* kHatchLinesFile = "VekH2R1.H2R";
inline constexpr const char* kHatchBandFile = "HELP.TMP";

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
