// Entry numbers of the program text (data/slp.dat), named after where each text is shown.
// Look them up with ProgramText::GetProgramText. Texts joined with others in one message are
// worded to read well together; the comment names the partner entries.
#pragma once

namespace Entry {

// --- main window: modes, buttons, labels (captions) ---
constexpr int kEncryptOption = 1;    // encrypt mode option
constexpr int kDecryptOption = 2;    // decrypt mode option
constexpr int kClear = 6;            // clear textbox / clear file row / clear key buttons
constexpr int kViewRandomness = 7;   // opens the randomness window
constexpr int kLoadTextbox = 8;      // load a text file into the textbox
constexpr int kSaveTextbox = 9;      // save the textbox to a file
constexpr int kEnlargeTextbox = 10;  // opens the large-textbox window
constexpr int kFileToAppend = 14;    // encrypt mode, row 0 file button
constexpr int kOutputFile = 15;      // encrypt mode, row 1 file button
constexpr int kInputFile = 16;       // decrypt mode, row 0 file button
constexpr int kAppendedFile = 17;    // decrypt mode label/button; followed by ":" at times
constexpr int kEncryptButton = 24;   // the encrypt button; title of its messages
constexpr int kDecryptButton = 25;   // the decrypt button; title of its messages
constexpr int kHelp = 28;            // help button
constexpr int kQuit = 36;            // quit button
constexpr int kQuickKeyTip = 90;     // tool tip of the key box
constexpr int kSetKey = 110;         // opens the key dialog
constexpr int kHideKey = 379;        // hide/show-key button while the key is shown
constexpr int kShowKey = 380;        // hide/show-key button while the key is hidden
constexpr int kNoKeySpecified = 382; // label without a key; the missing-key message

// --- status labels and tool tips ---
constexpr int kTextboxOneChar = 11;   // textbox size for 1 character
constexpr int kTextboxChars = 12;     // textbox size; its "2" becomes the count
constexpr int kClipboardOneChar = 26; // clipboard size for 1 character
constexpr int kClipboardChars = 27;   // clipboard size; its "2" becomes the count
constexpr int kClipboardEmpty = 213;  // clipboard size for 0
constexpr int kErrorTitle = 13;       // title: clipboard read error, textbox save error
constexpr int kTextboxTip = 18;       // tool tip of the empty textbox in encrypt mode
constexpr int kFileToAppendTip = 80;  // tool tip of empty row 0, encrypt mode
constexpr int kOutputFileTip = 81;    // tool tip of empty row 1, encrypt mode
constexpr int kInputFileTip = 82;     // tool tip of empty row 0, decrypt mode
constexpr int kKeyChecksum = 136;     // before the checksum: dialog, button tool tips

// --- size limits ---
constexpr int kTextTooLargeTitle = 58;   // title: file too large for the textbox
constexpr int kAppendTooLargeTitle = 59; // title: file too large to append
constexpr int kTextboxLimit = 60;        // followed by " " and the byte count
constexpr int kAppendTooLarge = 405;     // first line of the appended-file limit message
constexpr int kAppendLimit = 406;        // followed by " ", the byte count and "."
constexpr int kFileSize = 49;            // followed by ": " and a size

// --- key: hidden key question, key dialog ---
constexpr int kKeyIsHidden = 115; // 115 line break 116, title 117
constexpr int kShowKeyQuestion = 116;
constexpr int kHiddenKeyTitle = 117;
constexpr int kClearKeyQuestion = 372; // Yes/No before the key is cleared
constexpr int kKeyDialogYes = 97;
constexpr int kKeyDialogNo = 98;
constexpr int kSignificantChar = 102;  // after "1 "
constexpr int kSignificantChars = 103; // after a count other than 1 and " "
constexpr int kEnterTheKey = 124;      // heading of the key field
constexpr int kUseThisKey = 127;       // beside the Yes button
constexpr int kEncryptTitle = 147;     // title of the missing-key message, encrypt mode
constexpr int kDecryptTitle = 52;      // title of the missing-key message, decrypt mode

// --- file choice ---
constexpr int kAllFilesFilter = 48;      // filter description for the file to append
constexpr int kFileEmpty = 50;           // after the path and a line break
constexpr int kFileNotUsableTitle = 51;  // title: refused file to append / empty file
constexpr int kFileNameTooLong = 61;     // name of the file to append too long
constexpr int kMessageFilesFilter = 88;  // filter description for output/input files
constexpr int kChooseZipFile = 89;       // after a file button caption and "--"
constexpr int kChooseAppendFolder = 394; // title of the folder choice

// --- textbox operations, large-textbox window ---
constexpr int kLoadTextTitle = 42;      // title of the load dialog
constexpr int kTextboxEmpty = 44;       // save or enlarge with an empty textbox
constexpr int kSaveTextTitle = 45;      // title of the save dialog
constexpr int kCannotLoadText = 46;     // followed by ": " and the error
constexpr int kNoFileName = 111;        // text-file test: empty path
constexpr int kUnicodeText = 392;       // text-file test: UTF-16 or UTF-32
constexpr int kFileTooShort = 393;      // text-file test: empty or shorter than 5 bytes
constexpr int kNotText = 395;           // text-file test: not text
constexpr int kCannotExamineFile = 397; // text-file test: other failures
constexpr int kRichText = 398;          // text-file test: Rich Text
constexpr int kSaveLargeText = 95;      // large window: take the text back
constexpr int kCopyAll = 175;           // large window: copy without a selection
constexpr int kCopySelection = 176;     // large window: copy with a selection

// --- help and web link ---
constexpr int kHelpTitle = 29; // 29 " " 94: caption of the help viewer
constexpr int kHelpTitleEnd = 94;
constexpr int kWebAddress = 351; // the maker's web address

// --- encryption ---
constexpr int kOverwriteOutput = 91; // output file exists: Yes/No, title 92
constexpr int kOverwriteOutputTitle = 92;
constexpr int kNoTextToEncrypt = 120;
constexpr int kNoOutputFile = 374;
constexpr int kNoFileAppended = 137; // 137 line break 139: choose a file now?
constexpr int kChooseFileToAppend = 139;
constexpr int kEncrypting = 84;        // status line in the key box
constexpr int kFileNotRead = 47;       // after a failure text and a line break
constexpr int kNoTempName = 22;        // no free name for the first temporary file
constexpr int kNoSecondTempName = 23;  // no free name for the second temporary file
constexpr int kCannotWriteTemp = 19;   // followed by " " and a folder
constexpr int kNoCompressEncrypt = 62; // compression buffers not ready, encrypting
constexpr int kNoEngineEncrypt = 33;   // engine buffers not ready, encrypting
constexpr int kEncryptionFailed = 32;  // engine error while encrypting
constexpr int kCannotWriteFile = 86;   // followed by " " and a folder (and ":" error)
constexpr int kEncryptedWithFile = 35; // success with an appended file
constexpr int kEncrypted = 146;        // success without one
constexpr int kOutputSize = 69;        // 69 " " size " Kb " 93
constexpr int kOutputSaved = 93;
constexpr int kSendOutput = 70; // last line of the success message

// --- decryption ---
constexpr int kNoInputFile = 138;
constexpr int kDecrypting = 85;        // status line in the key box
constexpr int kNoEngineDecrypt = 34;   // engine buffers not ready, decrypting
constexpr int kCannotReadInput = 87;   // alone, or followed by " " folder ":" error
constexpr int kNoCompressDecrypt = 63; // compression buffers not ready, decrypting
constexpr int kCannotReadPackage = 20; // followed by " " folder ":" error
constexpr int kNotDecrypted = 148;     // first line after an engine error
constexpr int kWrongKey = 153;         // engine -8, followed by 154
constexpr int kCheckKey = 154;
constexpr int kCannotReadReceived = 150;   // engine -3, -4, -6
constexpr int kCannotWriteDecrypted = 151; // engine -5, -7, -9
constexpr int kDamaged = 152;              // other engine errors
constexpr int kDigestMismatch = 21;        // 21, 55, 56 on three lines: Yes/No
constexpr int kMayBeWrong = 55;
constexpr int kUnpackAnyway = 56;
constexpr int kHasAppendedFile = 65; // 65 line break 66, then the folder choice
constexpr int kChooseFolder = 66;
constexpr int kSkipAppendedFile = 73;    // no folder chosen: Yes skips the file
constexpr int kAppendedNotSaved = 41;    // label after skipping
constexpr int kCannotWriteAppended = 31; // followed by " " and a folder
constexpr int kAppendedWriteFailed = 43; // label after a failed write
constexpr int kAppendedSavedAs = 37;     // label after writing; followed by ":"
constexpr int kDecrypted = 67;           // completion without a file; 67 " " 74 if skipped
constexpr int kDecryptedWithFile = 68;   // completion with the file written
constexpr int kFileSkipped = 74;
constexpr int kTextInTextbox = 106; // 106 line break 107 line break 'caption of 1'.
constexpr int kReplyHint = 107;

// --- randomness window ---
constexpr int kPlaintext = 53;        // heading of panel 0
constexpr int kCiphertext = 54;       // heading of panel 1; window caption
constexpr int kCloseRandomness = 101; // close button
constexpr int kRandomness = 400;      // followed by ": " and the measure
constexpr int kTooLittleData = 401;   // fewer than 64 bytes
constexpr int kNotMeasured = 402;     // the library gave no measure
constexpr int kSize = 403;            // followed by ": " and a size text

// --- refusals that keep a message from being lost or misread ---
constexpr int kTextTooLong = 410;         // the text does not fit the message's count field
constexpr int kNotAMessage = 411;         // received file or package too short or malformed
constexpr int kLibraryProblem = 412;      // followed by a line break and the library's reason
constexpr int kKeyCharsWithoutByte = 413; // " " and the characters

// --- command-line tool (sealpost-cli); its help is 420..426 joined with blank lines ---
constexpr int kCliUsage = 420;
constexpr int kCliHelpEncrypt = 421;
constexpr int kCliHelpDecrypt = 422;
constexpr int kCliHelpChecksum = 423;
constexpr int kCliHelpKey = 424;
constexpr int kCliHelpExitStatus = 425;
constexpr int kCliHelpStreams = 426;
constexpr int kCliUnknownCommand = 427; // usage errors 427..433: " " and the word typed
constexpr int kCliUnknownOption = 428;
constexpr int kCliNeedsValue = 429;
constexpr int kCliGivenTwice = 430;
constexpr int kCliNotForCommand = 431;
constexpr int kCliUnexpectedArgument = 432;
constexpr int kCliTakesNoValue = 433;
constexpr int kCliNoOutput = 434;
constexpr int kCliNoInput = 435;
constexpr int kCliTextTwice = 436;
constexpr int kCliKeyRefused = 437; // --key on the command line
constexpr int kCliHelpHint = 438;   // after every usage error
constexpr int kCliKeyRule = 439;    // 439 line break 440 " " count " " 102/103 "."
constexpr int kCliKeyHas = 440;
constexpr int kCliKeyFileUnreadable = 441; // " " path ":" line break reason
constexpr int kCliNoTerminal = 442;
constexpr int kCliKeyPrompt = 443;
constexpr int kCliKeyCancelled = 444;
constexpr int kCliKeyFrom = 445; // " " and 446, 447, or 448 " " path
constexpr int kCliKeyFromEnvironment = 446;
constexpr int kCliKeyFromTerminal = 447;
constexpr int kCliKeyFromFile = 448;
constexpr int kCliTextFileUnreadable = 449; // " " path ":" line break reason
constexpr int kCliStdinUnreadable = 450;    // line break reason
constexpr int kCliTypeMessage = 451;
constexpr int kCliTextArgument = 452; // where a too long text came from
constexpr int kCliStandardInput = 453;
constexpr int kCliAnsweredYes = 454; // after a question the tool answered itself
constexpr int kCliAnsweredNo = 455;
constexpr int kCliForceHint = 456;
constexpr int kCliStdoutFailed = 457;       // line break reason
constexpr int kCliTerminalUnreadable = 458; // line break reason

// --- key dialog: generated keys and key strength ---
constexpr int kGenerateKey = 470;
constexpr int kGenerateKeyTip = 471;
constexpr int kKeyStrength = 472; // 472 " " bits " " 473, beside the checksum
constexpr int kKeyStrengthBits = 473;
constexpr int kWeakKey = 474;     // under a typed key below 64 bits
constexpr int kNoRandomKey = 475; // line break and the reason

// --- files dropped on the main window; titled with the caption of the place ---
constexpr int kDropOneFile = 476;
constexpr int kDropNotLocal = 477;      // line break and the address
constexpr int kDropFolderForFile = 478; // line break and the path
constexpr int kDropFileForFolder = 479; // line break and the path

// --- the desktop program's command line; each refusal is followed by a line break and 480 ---
constexpr int kStartUsage = 480;
constexpr int kStartUnknownOption = 481;      // " " and the word typed
constexpr int kStartUnexpectedArgument = 482; // " " and the word typed
constexpr int kStartNotAFile = 483;           // " " path ":" line break reason

// --- command-line tool: genkey ---
constexpr int kCliHelpGenkey = 484;
constexpr int kCliKeyFileExists = 485;     // " " and the path
constexpr int kCliKeyFileNotWritten = 486; // " " path ":" line break reason

} // namespace Entry
