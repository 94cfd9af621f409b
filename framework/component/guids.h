// Class and interface identifiers known to the program.
#pragma once

#include "framework/component/vela_guid.h"

namespace vela_id {
// Classes of the program's own factories (several double as singleton ids).
inline constexpr VelaGUID kIfDebug{"{0E40FCAF-C5E0-491E-ADA3-8169C3E0C735}"};
inline constexpr VelaGUID kInstanceMng{"{466C2E43-D97D-47C5-8071-125E458654EF}"};
inline constexpr VelaGUID kOutputHandler{"{3DC0F454-0BB1-4DCC-95B3-01103A594F9B}"};
inline constexpr VelaGUID kBuffer{"{27DEA9DA-50D9-40E4-AE7C-212DD5A4CBD8}"};
inline constexpr VelaGUID kWindowClass{"{16678C6F-6371-411C-90DB-2C1E8E68DDA2}"};
inline constexpr VelaGUID kBgMngClass{"{32011AE3-E50D-4617-A762-88D67FFD39C4}"};
inline constexpr VelaGUID kIfCash{"{C4DC0E44-FD25-42C3-BD6C-ACC5311F02F5}"};
inline constexpr VelaGUID kIfCash2{"{A43E20F6-ACB4-4541-81A8-73C505A164A0}"};
inline constexpr VelaGUID kIfCash3{"{0D6BE235-65D8-4506-A1EB-21F83FD27FCF}"};
inline constexpr VelaGUID kCounterClass{"{C11E5FEE-FF3B-4F17-AD66-CC3D2B45AB5A}"};
inline constexpr VelaGUID kRootJobClass{"{6D0C70E4-81EE-44A4-9BE0-E7FB5EBD5EBB}"};
inline constexpr VelaGUID kMouseClass{"{76325993-C73A-4076-947D-749677A573A9}"};
inline constexpr VelaGUID kInputClass{"{4A9DE709-7E6C-40C8-92AA-F0871A0BA6C7}"};
inline constexpr VelaGUID kFontClass{"{07543150-28E5-42B1-AD29-6E73E43449C5}"};
inline constexpr VelaGUID kFontMakerClass{"{AC731F82-E109-4020-8ABF-F843600011BF}"};
inline constexpr VelaGUID kImageEffectorClass{"{AB2AF5E2-0979-40AC-B9D3-FAAE37C2AA7F}"};
inline constexpr VelaGUID kCDBNodeClass{"{8CE43E8D-0EB8-4AEB-8F04-F0654A681543}"};
inline constexpr VelaGUID kArchive2Class{"{9125B0FF-5004-40DE-8449-D3E52E0C6F95}"};
inline constexpr VelaGUID kStreamMng{"{5125D981-20C2-4829-BD37-A2CAAD185A35}"};
inline constexpr VelaGUID kAlphaMapClass{"{5026B60E-1FDD-4B70-8AD7-68D99820DBCD}"};
inline constexpr VelaGUID kScenarioClass{"{BB825D36-6D6A-4215-8F91-79C10906A4BB}"};

// Singletons registered by the application.
inline constexpr VelaGUID kCounter{"{379E9049-F8A7-44D8-A265-4D3ED0CE4A09}"};
inline constexpr VelaGUID kWindow{"{D1712FFB-899A-4F81-B79D-257A38683011}"};
inline constexpr VelaGUID kBgMng{"{8FE71A95-25C2-4810-A986-3E00912EB867}"};
inline constexpr VelaGUID kDisplay{"{A5FB230E-D82E-4269-B2B7-790E8934B9B5}"};
inline constexpr VelaGUID kRootJob{"{312BFAEB-A0C9-4EFB-A898-CD0993E56A3D}"};
inline constexpr VelaGUID kInput{"{6F821835-6A1B-4256-9CAA-422DAB6C12E5}"};
inline constexpr VelaGUID kMouse{"{DEE4E51C-DB54-4636-8C8E-34990A473373}"};
inline constexpr VelaGUID kPcmDevice{"{6206EF30-C6BC-49D2-BFE8-AB1FE37E202D}"};
inline constexpr VelaGUID kMusicMng{"{EDD4E1D5-35A5-44C1-A26D-129525B3340D}"};
inline constexpr VelaGUID kSeMng{"{1D455386-2F56-4E0F-B880-EC1B9E943DB1}"};
inline constexpr VelaGUID kFontMaker1{"{87CE150D-FBE8-49F6-B8FF-631B2A815D28}"};
inline constexpr VelaGUID kFontMaker2{"{69367612-58C6-4AB5-995C-E982939723BF}"};
inline constexpr VelaGUID kAppManager{"{6AB09AE0-DE07-4B5D-B257-575987E7CFE3}"};
inline constexpr VelaGUID kImageCache{"{CBF77AC3-BF0C-44CA-9F93-5812BA3C7552}"};
// The input asks for its counter under this id; the per-type singleton cache
// answers with the application's counter. Never registered.
inline constexpr VelaGUID kInputCounter{"{E0B35BE0-8B7A-454A-96F1-47126EE7FCB4}"};
// Removed at termination along with the others; never registered here.
inline constexpr VelaGUID kTerminateExtra{"{F44C6C35-8D9E-4701-B66A-5C21C9428EAA}"};

// Classes supplied by engine modules.
inline constexpr VelaGUID kDisplayClass{"{AAA10809-83AD-441A-8FF1-768D13CF1892}"};
inline constexpr VelaGUID kFrameRendererClass{"{752A5A53-14DC-485E-8329-A54DA2996B38}"};
inline constexpr VelaGUID kPcmDeviceClass{"{0DE4B913-D369-4DA6-B07C-69B41739E3DB}"};
inline constexpr VelaGUID kMusicMngClass{"{713A7C21-FE77-43BF-931F-8514DE9D8C54}"};
inline constexpr VelaGUID kSeMngClass{"{193FF264-D198-4E2E-93D1-6B350536E2F9}"};
inline constexpr VelaGUID kBgClass{"{DC8228A3-C240-4778-849F-A60ABF55ED48}"};
inline constexpr VelaGUID kSpriteBgClass{"{9C5D811E-9F7C-409D-9ED8-A71D0DE83490}"};
inline constexpr VelaGUID kFillSpriteClass{"{5BFEBB9A-BB39-4E28-8C10-664025DBD011}"};
inline constexpr VelaGUID kHistoryControlsClass{"{22E6AACA-B550-4176-ACD1-83E96D948E4F}"};
inline constexpr VelaGUID kSecureMng{"{4C564EFB-DE86-4847-9FEE-B9756ABE0D1E}"};
// The picture decoders of the loader module, one class per format.
inline constexpr VelaGUID kPgxLoaderClass{"{E6EE8498-CB66-4B17-A6EE-F0F588E0F49F}"};
inline constexpr VelaGUID kBmpLoaderClass{"{95A6D428-3B9D-4358-A723-A801E70FEA06}"};
inline constexpr VelaGUID kJpegLoaderClass{"{3D89C10A-7E15-42C0-A59A-D05EBBAEB989}"};
inline constexpr VelaGUID kPngLoaderClass{"{DA5B5E88-625A-4CA8-899F-FDADE6743F8A}"};

// Default font slots of the glyph maker.
inline constexpr VelaGUID kFontSlot16{"{583F21A5-7F69-4ECB-A57D-B6EB6EC4EC6C}"};
inline constexpr VelaGUID kFontSlot10{"{9DC84D2E-3D74-4B61-ACA5-3227AF9A97E1}"};

// Font sets registered at the game's start (presentation/text/
// startup_fonts.h). Each of the ten speaker rows has three: the message text
// and the name text in the message font, and the ruby in the 10-pixel system
// font; which speaker uses which row is the game's content.
inline constexpr VelaGUID kSpeakerMessageFontSets[10] = {
    VelaGUID{"{29C0139A-B3A2-4F6F-BBA7-DC79F97A2DEE}"}, VelaGUID{"{567DF5A1-2DE9-475A-956E-1B46871F43F2}"},
    VelaGUID{"{61F94BB6-D49E-4EC9-8232-05D8ADE87FA6}"}, VelaGUID{"{A00E2030-E15B-45A2-B2A4-65F704A51247}"},
    VelaGUID{"{27C2C94C-F051-4CB0-B3BD-C30199001657}"}, VelaGUID{"{58F0F497-E00D-468D-91E3-C9BFB54DAD50}"},
    VelaGUID{"{9D37DC8B-6873-41AC-842E-FF2EA8C36D0A}"}, VelaGUID{"{B4CD03C3-D8C2-4DC1-92C5-8D2C3E989653}"},
    VelaGUID{"{8119B3B7-12A9-4E48-B345-68C7C9810B6C}"}, VelaGUID{"{03141156-6B68-4A87-9BE9-C50D4EC4F98A}"},
};
inline constexpr VelaGUID kSpeakerNameFontSets[10] = {
    VelaGUID{"{24E8E37F-6831-41A3-82B0-4A5CDF11EAF0}"}, VelaGUID{"{3DA0C590-EBC2-41EF-B216-F029BC4A495F}"},
    VelaGUID{"{2A868F85-C640-47B0-9348-FBF1602134E6}"}, VelaGUID{"{3F904939-2BC1-4BF3-BB56-0A57C9A09DED}"},
    VelaGUID{"{D9421ABB-A12A-4431-A967-293B8B8B2A03}"}, VelaGUID{"{0D004E81-CBFC-4A00-8349-3DE0A16B42B5}"},
    VelaGUID{"{A2DFDC4D-10CA-45DA-973D-B6DA4A256A3F}"}, VelaGUID{"{17C219AB-6E9B-4A92-8DC4-A759063348D0}"},
    VelaGUID{"{2527DE32-DF56-4F90-BB60-E053E8F77E3D}"}, VelaGUID{"{CABE900C-57EB-4765-803D-CC982D9C7521}"},
};
inline constexpr VelaGUID kSpeakerRubyFontSets[10] = {
    VelaGUID{"{AA127BA1-D16B-430D-849B-74B32B34F537}"}, VelaGUID{"{83170FC8-D1EA-44A5-915C-F79C57265E62}"},
    VelaGUID{"{4873C2B8-BD28-498E-8E9E-515D733A0FD5}"}, VelaGUID{"{65E9DB72-827D-4158-8BBB-62EC53A37DF5}"},
    VelaGUID{"{2E68DC55-4527-4651-BEAA-ADD2E9EC0B39}"}, VelaGUID{"{F341D7B2-3013-4658-B62E-1B366214F835}"},
    VelaGUID{"{426B4F6F-614F-49D9-A721-E81D9728B508}"}, VelaGUID{"{24113C88-272D-4E5D-9388-D0782EA5AD73}"},
    VelaGUID{"{93FD247D-EF5E-4191-837B-8525F816B30E}"}, VelaGUID{"{25CF6BA1-FD59-40BA-8D30-BAD91815DBEB}"},
};
// The screens' sets. Menu: the choice menu's items (18-pixel system font).
// Small, 12-pixel, message-font and title screen text: the save and load
// screen's chapter titles by length, the configuration, save and load and
// gallery screens' text, the information panel's title. Gradient: gradient
// text with a shadow (the configuration screen's labels). Name: the name
// font's set.
inline constexpr VelaGUID kMenuFontSet{"{C67B15EA-E61E-456F-BD34-053B20C3D3E4}"};
inline constexpr VelaGUID kScreenSmallFontSet{"{0F13DAE2-1493-46AA-B4D7-F914AA398073}"};
inline constexpr VelaGUID kScreen12FontSet{"{0B5884BF-B128-4B04-8AB8-91617CD89765}"};
inline constexpr VelaGUID kScreenFontSet{"{173F26B6-2BF6-4195-9D5E-D89C117980FD}"};
inline constexpr VelaGUID kScreenTitleFontSet{"{275272D3-4F5E-48F9-B6B5-E7C6E1114A60}"};
inline constexpr VelaGUID kGradientFontSet{"{48CB402C-9444-42C6-8F14-3F800A785FB3}"};
inline constexpr VelaGUID kNameFontSet{"{6B040099-1C2B-4A4A-A8B6-7126999C8248}"};
}  // namespace vela_id
