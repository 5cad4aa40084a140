// TextEntries: the entries of the program text (data/slp.dat), named after where each text is
// shown. Look them up with ProgramText::GetProgramText. Texts joined with others in one message are
// worded to read well together; the comment names the partner entries.
#pragma once

enum class Entry : int {

    // --- main window: modes, buttons, labels (captions) ---
    kEncryptOption = 1,    // encrypt mode option
    kDecryptOption = 2,    // decrypt mode option
    kClear = 6,            // clear textbox / clear file row / clear key buttons
    kViewRandomness = 7,   // opens the randomness window
    kLoadTextbox = 8,      // load a text file into the textbox
    kSaveTextbox = 9,      // save the textbox to a file
    kEnlargeTextbox = 10,  // opens the large-textbox window
    kFileToAppend = 14,    // encrypt mode, row 0 file button
    kOutputFile = 15,      // encrypt mode, row 1 file button
    kInputFile = 16,       // decrypt mode, row 0 file button
    kAppendedFile = 17,    // decrypt mode label/button; followed by ":" at times
    kEncryptButton = 24,   // the encrypt button; title of its messages
    kDecryptButton = 25,   // the decrypt button; title of its messages
    kHelp = 28,            // help button
    kQuit = 36,            // quit button
    kQuickKeyTip = 90,     // tool tip of the key box
    kSetKey = 110,         // opens the key dialog
    kHideKey = 379,        // hide/show-key button while the key is shown
    kShowKey = 380,        // hide/show-key button while the key is hidden
    kNoKeySpecified = 382, // label without a key; the missing-key message

    // --- status labels and tool tips ---
    kTextboxOneChar = 11,   // textbox size for 1 character
    kTextboxChars = 12,     // textbox size; its "2" becomes the count
    kClipboardOneChar = 26, // clipboard size for 1 character
    kClipboardChars = 27,   // clipboard size; its "2" becomes the count
    kClipboardEmpty = 213,  // clipboard size for 0
    kErrorTitle = 13,       // title: clipboard read error, textbox save error
    kTextboxTip = 18,       // tool tip of the empty textbox in encrypt mode
    kFileToAppendTip = 80,  // tool tip of empty row 0, encrypt mode
    kOutputFileTip = 81,    // tool tip of empty row 1, encrypt mode
    kInputFileTip = 82,     // tool tip of empty row 0, decrypt mode
    kKeyChecksum = 136,     // before the checksum: dialog, button tool tips

    // --- size limits ---
    kTextTooLargeTitle = 58,   // title: file too large for the textbox
    kAppendTooLargeTitle = 59, // title: file too large to append
    kTextboxLimit = 60,        // followed by " " and the byte count
    kAppendTooLarge = 405,     // first line of the appended-file limit message
    kAppendLimit = 406,        // followed by " ", the byte count and "."
    kFileSize = 49,            // followed by ": " and a size

    // --- key: hidden key question, key dialog ---
    kKeyIsHidden = 115, // 115 line break 116, title 117
    kShowKeyQuestion = 116,
    kHiddenKeyTitle = 117,
    kClearKeyQuestion = 372, // Yes/No before the key is cleared
    kKeyDialogYes = 97,
    kKeyDialogNo = 98,
    kSignificantChar = 102,  // after "1 "
    kSignificantChars = 103, // after a count other than 1 and " "
    kEnterTheKey = 124,      // heading of the key field
    kUseThisKey = 127,       // beside the Yes button
    kEncryptTitle = 147,     // title of the missing-key message, encrypt mode
    kDecryptTitle = 52,      // title of the missing-key message, decrypt mode

    // --- file choice ---
    kAllFilesFilter = 48,      // filter description for the file to append
    kFileEmpty = 50,           // after the path and a line break
    kFileNotUsableTitle = 51,  // title: refused file to append / empty file
    kFileNameTooLong = 61,     // name of the file to append too long
    kMessageFilesFilter = 88,  // filter description for output/input files
    kChooseZipFile = 89,       // after a file button caption and "--"
    kChooseAppendFolder = 394, // title of the folder choice

    // --- textbox operations, large-textbox window ---
    kLoadTextTitle = 42,      // title of the load dialog
    kTextboxEmpty = 44,       // save or enlarge with an empty textbox
    kSaveTextTitle = 45,      // title of the save dialog
    kCannotLoadText = 46,     // followed by ": " and the error
    kNoFileName = 111,        // text-file test: empty path
    kUnicodeText = 392,       // text-file test: UTF-16 or UTF-32
    kFileTooShort = 393,      // text-file test: empty or shorter than 5 bytes
    kNotText = 395,           // text-file test: not text
    kCannotExamineFile = 397, // text-file test: other failures
    kRichText = 398,          // text-file test: Rich Text
    kSaveLargeText = 95,      // large window: take the text back
    kCopyAll = 175,           // large window: copy without a selection
    kCopySelection = 176,     // large window: copy with a selection

    // --- help and web link ---
    kHelpTitle = 29, // 29 " " 94: caption of the help viewer
    kHelpTitleEnd = 94,
    kWebAddress = 351, // the maker's web address

    // --- encryption ---
    kOverwriteOutput = 91, // output file exists: Yes/No, title 92
    kOverwriteOutputTitle = 92,
    kNoTextToEncrypt = 120,
    kNoOutputFile = 374,
    kNoFileAppended = 137, // 137 line break 139: choose a file now?
    kChooseFileToAppend = 139,
    kEncrypting = 84,        // status line in the key box
    kFileNotRead = 47,       // after a failure text and a line break
    kNoTempName = 22,        // no free name for the first temporary file
    kNoSecondTempName = 23,  // no free name for the second temporary file
    kCannotWriteTemp = 19,   // followed by " " and a folder
    kNoCompressEncrypt = 62, // compression buffers not ready, encrypting
    kNoEngineEncrypt = 33,   // engine buffers not ready, encrypting
    kEncryptionFailed = 32,  // engine error while encrypting
    kCannotWriteFile = 86,   // followed by " " and a folder (and ":" error)
    kEncryptedWithFile = 35, // success with an appended file
    kEncrypted = 146,        // success without one
    kOutputSize = 69,        // 69 " " size " Kb " 93
    kOutputSaved = 93,
    kSendOutput = 70, // last line of the success message

    // --- decryption ---
    kNoInputFile = 138,
    kDecrypting = 85,        // status line in the key box
    kNoEngineDecrypt = 34,   // engine buffers not ready, decrypting
    kCannotReadInput = 87,   // alone, or followed by " " folder ":" error
    kNoCompressDecrypt = 63, // compression buffers not ready, decrypting
    kCannotReadPackage = 20, // followed by " " folder ":" error
    kNotDecrypted = 148,     // first line after an engine error
    kWrongKey = 153,         // engine -8, followed by 154
    kCheckKey = 154,
    kCannotReadReceived = 150,   // engine -3, -4, -6
    kCannotWriteDecrypted = 151, // engine -5, -7, -9
    kDamaged = 152,              // other engine errors
    kDigestMismatch = 21,        // 21, 55, 56 on three lines: Yes/No
    kMayBeWrong = 55,
    kUnpackAnyway = 56,
    kHasAppendedFile = 65, // 65 line break 66, then the folder choice
    kChooseFolder = 66,
    kSkipAppendedFile = 73,    // no folder chosen: Yes skips the file
    kAppendedNotSaved = 41,    // label after skipping
    kCannotWriteAppended = 31, // " " folder ":" line break reason
    kAppendedWriteFailed = 43, // label after a failed write
    kAppendedSavedAs = 37,     // label after writing; followed by ":"
    kDecrypted = 67,           // completion without a file; 67 " " 74 if skipped
    kDecryptedWithFile = 68,   // completion with the file written
    kFileSkipped = 74,
    kTextInTextbox = 106, // 106 line break 107 line break 'caption of 1'.
    kReplyHint = 107,

    // --- randomness window ---
    kPlaintext = 53,        // heading of panel 0
    kCiphertext = 54,       // heading of panel 1; window caption
    kCloseRandomness = 101, // close button
    kRandomness = 400,      // followed by ": " and the measure
    kTooLittleData = 401,   // fewer than 64 bytes
    kNotMeasured = 402,     // the library gave no measure
    kSize = 403,            // followed by ": " and a size text

    // --- refusals that keep a message from being lost or misread ---
    kTextTooLong = 410,            // the text does not fit the message's count field
    kReceivedFileUnreadable = 460, // followed by " ", the path, ":" and the reason
    kNotAMessage = 411,            // received file or package too short or malformed
    kLibraryProblem = 412,         // followed by a line break and the library's reason
    kKeyCharsWithoutByte = 413,    // " " and the characters

    // --- command-line tool (sealpost-cli); its help is 420..426 joined with blank lines ---
    kCliUsage = 420,
    kCliHelpEncrypt = 421,
    kCliHelpDecrypt = 422,
    kCliHelpChecksum = 423,
    kCliHelpKey = 424,
    kCliHelpExitStatus = 425,
    kCliHelpStreams = 426,
    kCliUnknownCommand = 427, // usage errors 427..433: " " and the word typed
    kCliUnknownOption = 428,
    kCliNeedsValue = 429,
    kCliGivenTwice = 430,
    kCliNotForCommand = 431,
    kCliUnexpectedArgument = 432,
    kCliTakesNoValue = 433,
    kCliNoOutput = 434,
    kCliNoInput = 435,
    kCliTextTwice = 436,
    kCliKeyRefused = 437, // --key on the command line
    kCliHelpHint = 438,   // after every usage error
    kCliKeyRule = 439,    // 439 line break 440 " " count " " 102/103 "."
    kCliKeyHas = 440,
    kCliKeyFileUnreadable = 441, // " " path ":" line break reason
    kCliNoTerminal = 442,
    kCliKeyPrompt = 443,
    kCliKeyCancelled = 444,
    kCliKeyFrom = 445, // " " and 446, 447, or 448 " " path
    kCliKeyFromEnvironment = 446,
    kCliKeyFromTerminal = 447,
    kCliKeyFromFile = 448,
    kCliTextFileUnreadable = 449, // " " path ":" line break reason
    kCliStdinUnreadable = 450,    // line break reason
    kCliTypeMessage = 451,
    kCliTextArgument = 452, // where a too long text came from
    kCliStandardInput = 453,
    kCliAnsweredYes = 454, // after a question the tool answered itself
    kCliAnsweredNo = 455,
    kCliForceHint = 456,
    kCliStdoutFailed = 457,       // line break reason
    kCliTerminalUnreadable = 458, // line break reason
    kCliKeyFileNotUtf8 = 487,     // " " path
    kCliOutputNotAFile = 488,     // " " path
    kCliPathNotUtf8 = 489,        // " " the word as it can be shown

    // --- key dialog: generated keys and key strength ---
    kGenerateKey = 470,
    kGenerateKeyTip = 471,
    kKeyStrength = 472, // 472 " " bits " " 473, beside the checksum
    kKeyStrengthBits = 473,
    kWeakKey = 474,     // under a typed key below 64 bits
    kNoRandomKey = 475, // line break and the reason

    // --- files dropped on the main window; titled with the caption of the place ---
    kDropOneFile = 476,
    kDropNotLocal = 477,      // line break and the address
    kDropFolderForFile = 478, // line break and the path
    kDropFileForFolder = 479, // line break and the path

    // --- the desktop program's command line; each refusal is followed by a line break and 480 ---
    kStartUsage = 480,
    kStartUnknownOption = 481,      // " " and the word typed
    kStartUnexpectedArgument = 482, // " " and the word typed
    kStartNotAFile = 483,           // " " path ":" line break reason
    kStartNoDisplay = 544,          // alone, not followed by the usage

    // --- command-line tool: genkey ---
    kCliHelpGenkey = 484,
    kCliKeyFileExists = 485,     // " " and the path
    kCliKeyFileNotWritten = 486, // " " path ":" line break reason

    // --- temporary folders and the output file's place ---
    kOutputIsAnInput = 530, // " " and the path
    kPlaintextOnDisk = 531, // " " and the folder
    kTmpdirNotUtf8 = 532,

    // --- command-line tool: what could not be written to standard output; line break reason ---
    kCliKeyNotPrinted = 540,
    kCliChecksumNotPrinted = 541,
    kCliHelpNotPrinted = 542,
    kCliHelpSignalStatus = 543, // after 425 and a line break

    // --- main window: language selector, names of areas and boxes without a caption ---
    kLanguageLabel = 550,     // before the language selector
    kKeyName = 551,           // the key area and the key box
    kMessageName = 552,       // the message textbox
    kModeName = 553,          // the strip of the two modes
    kSecondFileRowName = 554, // the frame of file row 1
    kMessageTextName = 555,   // the large textbox's text
    kFileTextName = 556,      // the help viewer's text

    // --- the output file handed to the mail program ---
    kAttachToEmail = 560,     // the button beside OK after a successful encryption
    kMailProgramFailed = 561, // line break reason line break 562 " " folder
    kOutputFileFolder = 562,
    kCliHelpMail = 563, // after 421 and a line break
};
