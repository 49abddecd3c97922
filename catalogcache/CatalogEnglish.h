/*
 * Names the numbers of the texts that talvowatch and talvo-catalog show, and gives their English
 * in the language-file form: one text a line, as the number, a tab and the text. Each constant's
 * number appears once in kCatalogEnglish, in ascending order from 37100; 37107 to 37109 are not
 * used.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace catalogcache {

// String-table numbers of the catalog watcher's tray (talvowatch) and of the catalog browser (talvo-catalog).
inline constexpr std::uint32_t kOpenCatalogText = 37100;
inline constexpr std::uint32_t kQuitText = 37101;
// Its text is the plain name that both tip texts begin with.
inline constexpr std::uint32_t kCatalogCaptionText = 37102;
// This text and the busy one below each take one %i, and differ only in the word busy.
inline constexpr std::uint32_t kTrayTipText = 37103;
inline constexpr std::uint32_t kTrayBusyTipText = 37104;
inline constexpr std::uint32_t kPeriodicRescanText = 37105;
// Its text takes two %s, the first after the word folder.
inline constexpr std::uint32_t kFolderProblemText = 37106;
/// The browser's column headers, from "Date & time" on, one number a column.
inline constexpr std::uint32_t kColumnTitleTexts = 37110;
// Comes right after the five column numbers 37110 to 37114, so a sixth column would collide with
// it.
inline constexpr std::uint32_t kFoldersText = 37115;
inline constexpr std::uint32_t kUpText = 37116;
inline constexpr std::uint32_t kOpenText = 37117;
inline constexpr std::uint32_t kNewPracticeText = 37118;
inline constexpr std::uint32_t kDeleteText = 37119;
inline constexpr std::uint32_t kDeleteQuestionText = 37120;
inline constexpr std::uint32_t kUnableToInitText = 37121;
// Has the same text as kUnableToOpenPageText, less the ending that one adds.
inline constexpr std::uint32_t kUnableToOpenMappingText = 37122;
// Takes one %s after the word folder, as kFolderFullToReadText does; the two differ only in kept
// and read.
inline constexpr std::uint32_t kFolderFullText = 37123;
inline constexpr std::uint32_t kCannotKeepText = 37124;
/// The reader's failures, each the designed text of the step that failed, and the causes told on the line after it.
inline constexpr std::uint32_t kUnableToOpenPageText = 37125;
inline constexpr std::uint32_t kUnableToMapPageText = 37126;
inline constexpr std::uint32_t kUnableToMapViewText = 37127;
inline constexpr std::uint32_t kInvalidCacheText = 37128;
inline constexpr std::uint32_t kFolderFullToReadText = 37129;
// This text and kCacheDamagedText each take one %s after the word cache.
inline constexpr std::uint32_t kCacheEmptyText = 37130;
inline constexpr std::uint32_t kCacheDamagedText = 37131;
// Ends the run at 37132, the last line of the table.
inline constexpr std::uint32_t kCannotReadText = 37132;

/// Their English texts in the language-file form; the main program's English table holds them too, so that one
/// language file serves every program.
inline constexpr std::string_view kCatalogEnglish = "37100\tOpen catalog\n"
                                                    "37101\tQuit\n"
                                                    "37102\tTalvo catalog\n"
                                                    "37103\tTalvo catalog - %i file(s)\n"
                                                    "37104\tTalvo catalog busy - %i file(s)\n"
                                                    "37105\tFolder changes cannot be watched: rescanning every minute\n"
                                                    "37106\tCannot make the catalog folder %s: %s\n"
                                                    "37110\tDate & time\n"
                                                    "37111\tPosition\n"
                                                    "37112\tShot count\n"
                                                    "37113\tResult\n"
                                                    "37114\tComments\n"
                                                    "37115\tFolders\n"
                                                    "37116\tUp\n"
                                                    "37117\tOpen\n"
                                                    "37118\tNew practice\n"
                                                    "37119\tDelete\n"
                                                    "37120\tDo you want to delete those items?\n"
                                                    "37121\tUnable to init catalog\n"
                                                    "37122\tUnable to open file mapping\n"
                                                    "37123\tThe folder %s is full: the catalog cannot be kept\n"
                                                    "37124\tThe catalog cannot be kept: %s\n"
                                                    "37125\tUnable to open file mapping: 2\n"
                                                    "37126\tUnable to map view of file: 2\n"
                                                    "37127\tUnable to map view of file\n"
                                                    "37128\tInvalid cache version or corrupted\n"
                                                    "37129\tThe folder %s is full: the catalog cannot be read\n"
                                                    "37130\tThe catalog cache %s is empty\n"
                                                    "37131\tThe catalog cache %s is damaged\n"
                                                    "37132\tThe catalog cannot be read: %s\n";

} // namespace catalogcache
