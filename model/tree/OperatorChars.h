// The characters of the operator types (1042-1289): one row per type, in
// type order. The MathML writer writes a type with its character, both
// readers read a character back through the index derived from the rows,
// and a pasted plain text reads its own older set of characters. Whether a
// type is a relation is a column of the row too.
#pragma once

#include "model/tree/EqTypes.h"

#include <cstdint>
#include <iterator>

namespace toliva {

// How the character of a row reads back.
enum class OperatorReading : uint8_t {
    // The row's ch must then be 0, and every row with ch 0 must be NoChar; eachWrittenCharRead
    // stops the build otherwise. OperatorCharOf gives 0 for such a type, as it does for 1289.
    NoChar,     // the type has no character
    // A Both row puts its ch into the read index. Two Both rows with the same ch, or a Both ch
    // equal to any row's readAlso, stop the build, so each character reads as exactly one type.
    // For example, 0x2248 is Both in row 1053, so 1053 is the type it reads as.
    Both,       // the character is written for the type and reads as it
    // The row's ch must already be read by some row, either as a Both ch or as a readAlso;
    // otherwise the build stops. Several write-only rows may share one ch: 1198 and 1207 both
    // write 0x2270, which reads as 1186. Likewise 1159 writes 0x2248, which reads as 1053.
    WriteOnly,  // written for the type, but it reads as the Both row that
                // shares it; the MathML writer marks such an operator's type
};

// The kind is independent of the reading column. 1079 (0x2286) is a relation while 1074 (0x2282)
// is Other, and the write-only 1159 is a relation too.
enum class OperatorClass : uint8_t { Other, Relation };

// The table has one row per operator type, found by position: the row of type t is
// kOperatorCharRows[t - 1042]. A row can feed three lookups: ch with reading, for writing and
// reading back; plainText, for pasted text; and readAlso, for an extra read-only character.
struct OperatorCharRow {
    // For Both rows this is also the key of the read index. A ch may repeat across rows only where
    // all but one of those rows are WriteOnly.
    char16_t ch;  // the character the type is written with; 0 for none
    // Only Both puts ch into the read index; NoChar and WriteOnly rows add nothing of their own.
    OperatorReading reading;
    // Relation marks the types that IsRelationOperatorType, and therefore IsRelationOperator,
    // report; every other row is Other, including the NoChar row 1289.
    OperatorClass kind;
    // This column is not checked for uniqueness, and PlainTextOperatorType returns the first row
    // in type order that holds the character. It need not equal ch: 1044 is written as 0x22C5, but
    // a pasted 0x2022 reads as 1044.
    char16_t plainText;  // the character pasted plain text reads as the type; 0 for none
    // This enters the read index whatever the row's reading, so it must differ from every Both ch
    // and from every other readAlso. Row 1043 thus reads both '-' and 0x2212.
    char16_t readAlso;   // a further character only read as the type; 0 for none
};

namespace operator_rows {
// Short aliases for the enumerators, so that each row of the table below fits on one line.
constexpr OperatorReading NoChar = OperatorReading::NoChar;
constexpr OperatorReading Both = OperatorReading::Both;
constexpr OperatorReading WriteOnly = OperatorReading::WriteOnly;
constexpr OperatorClass Other = OperatorClass::Other;
constexpr OperatorClass Relation = OperatorClass::Relation;

// The rows of the types EqTypeOperatorFirst to EqTypeOperatorLast.
inline constexpr OperatorCharRow kOperatorCharRows[] = {
    {u'+', Both, Other, u'+', 0},           // 1042
    {u'-', Both, Other, u'-', 0x2212},      // 1043
    {0x22C5, Both, Other, 0x2022, 0},       // 1044
    {0x00D7, Both, Other, 0x00D7, 0},       // 1045
    {0x00B1, Both, Other, 0, 0},            // 1046
    {0x2213, Both, Other, 0x00B1, 0},       // 1047
    {0x00F7, Both, Other, 0x00F7, 0},       // 1048
    {u'=', Both, Relation, u'=', 0},        // 1049
    {0x2243, Both, Relation, 0, 0},         // 1050
    {0x2245, Both, Relation, 0, 0},         // 1051
    {u'~', Both, Relation, u'~', 0},        // 1052
    {0x2248, Both, Relation, 0x2248, 0},    // 1053
    {0x2250, Both, Relation, 0, 0},         // 1054
    {0x2261, Both, Relation, 0x2261, 0},    // 1055
    {0x2259, Both, Relation, 0, 0},         // 1056
    {0x225C, Both, Relation, 0, 0},         // 1057
    {0x2260, Both, Relation, 0x2260, 0},    // 1058
    {0x221D, Both, Relation, 0x221D, 0},    // 1059
    {u'<', Both, Relation, u'<', 0},        // 1060
    {u'>', Both, Relation, u'>', 0},        // 1061
    {0x2A7D, Both, Relation, 0x2264, 0},    // 1062
    {0x2A7E, Both, Relation, 0x2265, 0},    // 1063
    {0x226A, Both, Relation, 0x00AB, 0},    // 1064
    {0x226B, Both, Relation, 0x00BB, 0},    // 1065
    {0x227A, Both, Relation, 0, 0},         // 1066
    {0x227B, Both, Relation, 0, 0},         // 1067
    {0x22B2, Both, Relation, 0, 0},         // 1068
    {0x22B3, Both, Relation, 0, 0},         // 1069
    {0x2295, Both, Other, 0x2295, 0},       // 1070
    {0x2297, Both, Other, 0, 0},            // 1071
    {0x2299, Both, Other, 0x2299, 0},       // 1072
    {0x2300, Both, Other, 0x00F8, 0},       // 1073
    {0x2282, Both, Other, 0, 0},            // 1074
    {0x2229, Both, Other, 0x222A, 0},       // 1075
    {0x2283, Both, Other, 0, 0},            // 1076
    {0x222A, Both, Other, 0x2229, 0},       // 1077
    {0x2284, Both, Other, 0, 0},            // 1078
    {0x2286, Both, Relation, 0, 0},         // 1079
    {0x2287, Both, Relation, 0, 0},         // 1080
    {0x2200, Both, Other, 0, 0},            // 1081
    {0x2208, Both, Other, 0x2208, 0},       // 1082
    {0x2209, Both, Other, 0, 0},            // 1083
    {0x220B, Both, Other, 0, 0},            // 1084
    {0x2203, Both, Other, 0, 0},            // 1085
    {0x22D3, Both, Other, 0, 0},            // 1086
    {0x22D2, Both, Other, 0, 0},            // 1087
    {0x228E, Both, Other, 0, 0},            // 1088
    {0x00AC, Both, Other, 0x00AC, 0},       // 1089
    {0x2235, Both, Other, 0x2235, 0},       // 1090
    {0x2234, Both, Other, 0x2234, 0},       // 1091
    {0x2227, Both, Other, 0x02C4, 0},       // 1092
    {0x2228, Both, Other, 0x02C5, 0},       // 1093
    {0x22A5, Both, Other, 0x22A5, 0},       // 1094
    {0x20EB, Both, Other, 0x2225, 0},       // 1095
    {0x2220, Both, Other, 0x2220, 0},       // 1096
    {0x2221, Both, Other, 0, 0},            // 1097
    {0x25B1, Both, Other, 0, 0},            // 1098
    {0x25A1, Both, Other, 0x25A1, 0},       // 1099
    {0x25AD, Both, Other, 0, 0},            // 1100
    {0x25CB, Both, Other, 0x25CB, 0},       // 1101
    {0x25B3, Both, Other, 0x25B3, 0},       // 1102
    {0x25C7, Both, Other, 0x25C7, 0},       // 1103
    {0x223D, WriteOnly, Other, 0x223D, 0},  // 1104
    {0x224C, Both, Other, 0x224C, 0},       // 1105
    {0x22EF, Both, Other, 0, 0},            // 1106
    {0x22EE, Both, Other, 0, 0},            // 1107
    {0x22F1, Both, Other, 0, 0},            // 1108
    {0x22F0, Both, Other, 0, 0},            // 1109
    {0x229B, Both, Other, 0, 0},            // 1110
    {0x2296, Both, Other, 0, 0},            // 1111
    {0x229A, Both, Other, 0x25CE, 0},       // 1112
    {0x2298, Both, Other, 0, 0},            // 1113
    {0x2264, Both, Relation, 0, 0},         // 1114
    {0x2265, Both, Relation, 0, 0},         // 1115
    {0x2AAF, Both, Relation, 0, 0},         // 1116
    {0x2AB0, Both, Relation, 0, 0},         // 1117
    {0x2291, Both, Other, 0, 0},            // 1118
    {0x2292, Both, Other, 0, 0},            // 1119
    {0x2322, Both, Other, 0, 0},            // 1120
    {0x2323, Both, Other, 0, 0},            // 1121
    {0x22A8, Both, Other, 0, 0},            // 1122
    {0x2223, Both, Other, 0, 0},            // 1123
    {0x2225, Both, Other, 0, 0},            // 1124
    {0x22A2, Both, Other, 0, 0},            // 1125
    {0x22A3, Both, Other, 0, 0},            // 1126
    {0x224D, Both, Other, 0, 0},            // 1127
    {0x228F, Both, Other, 0, 0},            // 1128
    {0x2290, Both, Other, 0, 0},            // 1129
    {0x2A1D, Both, Other, 0, 0},            // 1130
    {0x22C8, Both, Other, 0, 0},            // 1131
    {0x2266, Both, Relation, 0, 0},         // 1132
    {0x2267, Both, Relation, 0, 0},         // 1133
    {0x2A95, Both, Relation, 0, 0},         // 1134
    {0x2A96, Both, Relation, 0, 0},         // 1135
    {0x2272, Both, Relation, 0, 0},         // 1136
    {0x2273, Both, Relation, 0, 0},         // 1137
    {0x2A85, Both, Relation, 0, 0},         // 1138
    {0x2A86, Both, Relation, 0, 0},         // 1139
    {0x224A, Both, Relation, 0, 0},         // 1140
    {0x22D6, Both, Relation, 0, 0},         // 1141
    {0x22D7, Both, Relation, 0, 0},         // 1142
    {0x22D8, Both, Other, 0, 0},            // 1143
    {0x22D9, Both, Other, 0, 0},            // 1144
    {0x2276, Both, Relation, 0, 0},         // 1145
    {0x2277, Both, Relation, 0, 0},         // 1146
    {0x22DA, Both, Relation, 0, 0},         // 1147
    {0x22DB, Both, Relation, 0, 0},         // 1148
    {0x2A8B, Both, Relation, 0, 0},         // 1149
    {0x2A8C, Both, Relation, 0, 0},         // 1150
    {0x2251, Both, Relation, 0, 0},         // 1151
    {0x2256, Both, Relation, 0, 0},         // 1152
    {0x2257, Both, Relation, 0, 0},         // 1153
    {0x2253, Both, Relation, 0, 0},         // 1154
    {0x2252, Both, Relation, 0, 0},         // 1155
    {0x223D, Both, Relation, 0, 0},         // 1156
    {0x223C, Both, Relation, 0, 0},         // 1157
    {0x22CD, Both, Relation, 0, 0},         // 1158
    {0x2248, WriteOnly, Relation, 0, 0},    // 1159
    {0x227C, Both, Relation, 0, 0},         // 1160
    {0x227D, Both, Relation, 0, 0},         // 1161
    {0x22DE, Both, Relation, 0, 0},         // 1162
    {0x22DF, Both, Relation, 0, 0},         // 1163
    {0x227E, Both, Relation, 0, 0},         // 1164
    {0x227F, Both, Relation, 0, 0},         // 1165
    {0x2AB7, Both, Relation, 0, 0},         // 1166
    {0x2AB8, Both, Relation, 0, 0},         // 1167
    {0x2AC5, Both, Other, 0, 0},            // 1168
    {0x2AC6, Both, Other, 0, 0},            // 1169
    {0x22D0, Both, Other, 0, 0},            // 1170
    {0x22D1, Both, Other, 0, 0},            // 1171
    {0x22B4, Both, Other, 0, 0},            // 1172
    {0x22B5, Both, Other, 0, 0},            // 1173
    {0x22A7, Both, Other, 0, 0},            // 1174
    {0x22A9, Both, Other, 0, 0},            // 1175
    {0x22AA, Both, Other, 0, 0},            // 1176
    {0x25E0, Both, Other, 0, 0},            // 1177
    {0x25E1, Both, Other, 0, 0},            // 1178
    {0x23D0, Both, Other, 0, 0},            // 1179
    {0x2016, Both, Other, 0, 0},            // 1180
    {0x224F, Both, Other, 0, 0},            // 1181
    {0x224E, Both, Other, 0, 0},            // 1182
    {0x2204, Both, Other, 0, 0},            // 1183
    {0x226E, Both, Other, 0, 0},            // 1184
    {0x226F, Both, Other, 0, 0},            // 1185
    {0x2270, Both, Other, 0, 0},            // 1186
    {0x2271, Both, Other, 0, 0},            // 1187
    {0x2280, Both, Other, 0, 0},            // 1188
    {0x2281, Both, Other, 0, 0},            // 1189
    {0x22EA, Both, Other, 0, 0},            // 1190
    {0x22EB, Both, Other, 0, 0},            // 1191
    {0x2288, Both, Other, 0, 0},            // 1192
    {0x2289, Both, Other, 0, 0},            // 1193
    {0x228A, Both, Other, 0, 0},            // 1194
    {0x228B, Both, Other, 0, 0},            // 1195
    {0x228A, WriteOnly, Other, 0, 0},       // 1196
    {0x228B, WriteOnly, Other, 0, 0},       // 1197
    {0x2270, WriteOnly, Other, 0, 0},       // 1198
    {0x2271, WriteOnly, Other, 0, 0},       // 1199
    {0x2A87, Both, Other, 0, 0},            // 1200
    {0x2A88, Both, Other, 0, 0},            // 1201
    {0x22E0, Both, Other, 0, 0},            // 1202
    {0x22E1, Both, Other, 0, 0},            // 1203
    {0x2224, Both, Other, 0, 0},            // 1204
    {0x2226, Both, Other, 0, 0},            // 1205
    {0x22AC, Both, Other, 0, 0},            // 1206
    {0x2270, WriteOnly, Other, 0, 0},       // 1207
    {0x2271, WriteOnly, Other, 0, 0},       // 1208
    {0x2268, Both, Other, 0, 0},            // 1209
    {0x2269, Both, Other, 0, 0},            // 1210
    {0x2268, WriteOnly, Other, 0, 0},       // 1211
    {0x2269, WriteOnly, Other, 0, 0},       // 1212
    {0x22E6, Both, Other, 0, 0},            // 1213
    {0x22E7, Both, Other, 0, 0},            // 1214
    {0x2289, WriteOnly, Other, 0, 0},       // 1215
    {0x228A, WriteOnly, Other, 0, 0},       // 1216
    {0x2247, Both, Other, 0, 0},            // 1217
    {0x2241, Both, Other, 0, 0},            // 1218
    {0x2249, Both, Other, 0, 0},            // 1219
    {0x22E8, Both, Other, 0, 0},            // 1220
    {0x22E9, Both, Other, 0, 0},            // 1221
    {0x2AB9, Both, Other, 0, 0},            // 1222
    {0x2ABA, Both, Other, 0, 0},            // 1223
    {0x2AB5, Both, Other, 0, 0},            // 1224
    {0x2AB6, Both, Other, 0, 0},            // 1225
    {0x2288, WriteOnly, Other, 0, 0},       // 1226
    {0x2289, WriteOnly, Other, 0, 0},       // 1227
    {0x2ACB, Both, Other, 0, 0},            // 1228
    {0x2ACC, Both, Other, 0, 0},            // 1229
    {0x2ACB, WriteOnly, Other, 0, 0},       // 1230
    {0x2ACC, WriteOnly, Other, 0, 0},       // 1231
    {0x22EC, Both, Other, 0, 0},            // 1232
    {0x22ED, Both, Other, 0, 0},            // 1233
    {0x22AD, Both, Other, 0, 0},            // 1234
    {0x22AE, Both, Other, 0, 0},            // 1235
    {0x22AF, Both, Other, 0, 0},            // 1236
    {0x2224, WriteOnly, Other, 0, 0},       // 1237
    {0x2226, WriteOnly, Other, 0, 0},       // 1238
    {0x2219, Both, Other, 0, 0},            // 1239
    {0x2293, Both, Other, 0, 0},            // 1240
    {0x2294, Both, Other, 0, 0},            // 1241
    {0x25E6, Both, Other, 0, 0},            // 1242
    {0x25EF, Both, Other, 0, 0},            // 1243
    {0x22C4, Both, Other, 0, 0},            // 1244
    {0x2217, Both, Other, 0, 0},            // 1245
    {0x2240, Both, Other, 0, 0},            // 1246
    {0x2214, Both, Other, 0, 0},            // 1247
    {0x22C9, Both, Other, 0, 0},            // 1248
    {0x22CA, Both, Other, 0, 0},            // 1249
    {0x22CB, Both, Other, 0, 0},            // 1250
    {0x22CC, Both, Other, 0, 0},            // 1251
    {0x229D, Both, Other, 0, 0},            // 1252
    {0x22BC, Both, Other, 0, 0},            // 1253
    {0x22BB, Both, Other, 0, 0},            // 1254
    {0x2306, Both, Other, 0, 0},            // 1255
    {0x22CF, Both, Other, 0, 0},            // 1256
    {0x22CE, Both, Other, 0, 0},            // 1257
    {0x229E, Both, Other, 0, 0},            // 1258
    {0x229F, Both, Other, 0, 0},            // 1259
    {0x22A0, Both, Other, 0, 0},            // 1260
    {0x22A1, Both, Other, 0, 0},            // 1261
    {0x22C7, Both, Other, 0, 0},            // 1262
    {0x2216, Both, Other, 0, 0},            // 1263
    {0x2215, Both, Other, 0, 0},            // 1264
    {0x20E5, Both, Other, 0, 0},            // 1265
    {0x2216, WriteOnly, Other, 0, 0},       // 1266
    {0x22D4, Both, Other, 0, 0},            // 1267
    {0x25BD, Both, Other, 0, 0},            // 1268
    {0x25B5, Both, Other, 0, 0},            // 1269
    {0x25BF, Both, Other, 0, 0},            // 1270
    {0x25C3, Both, Other, 0, 0},            // 1271
    {0x25B9, Both, Other, 0, 0},            // 1272
    {0x25C5, Both, Other, 0, 0},            // 1273
    {0x25BB, Both, Other, 0, 0},            // 1274
    {0x2222, Both, Other, 0, 0},            // 1275
    {0x2242, Both, Other, 0, 0},            // 1276
    {0x22A4, Both, Other, 0, 0},            // 1277
    {0x22D5, Both, Other, 0, 0},            // 1278
    {0x2236, WriteOnly, Other, 0, 0},       // 1279
    {0x2236, Both, Other, 0, 0},            // 1280
    {0x2026, Both, Other, 0, 0},            // 1281
    {0x2218, Both, Other, 0, 0},            // 1282
    {0x2216, WriteOnly, Other, 0, 0},       // 1283
    {0x2262, Both, Other, 0, 0},            // 1284
    {0x2254, Both, Other, 0, 0},            // 1285
    {0x2A6A, Both, Other, 0, 0},            // 1286
    {0x29B5, Both, Other, 0, 0},            // 1287
    {0x2255, Both, Other, 0, 0},            // 1288
    {0, NoChar, Other, 0, 0},               // 1289
};
}  // namespace operator_rows

using operator_rows::kOperatorCharRows;
// Requires one row per type from 1042 to 1289, which is 248 rows. Adding a type code without a
// row, or a row without a type code, stops the build here, since OperatorCharRowOf indexes by
// offset from 1042.
static_assert(std::size(kOperatorCharRows) == EqTypeOperatorLast - EqTypeOperatorFirst + 1);

// The row of an operator type; nullptr for other types.
constexpr const OperatorCharRow* OperatorCharRowOf(int32_t type) {
    // IsOperatorType bounds the index, so any type outside 1042-1289 gives nullptr instead of
    // reading past the table; type 1049 gives row 7.
    return IsOperatorType(type) ? &kOperatorCharRows[type - EqTypeOperatorFirst] : nullptr;
}

constexpr bool IsRelationOperatorType(int32_t type) {
    const OperatorCharRow* row = OperatorCharRowOf(type);
    // Only the kind column decides, so a write-only row such as 1159 still counts as a relation,
    // and a non-operator type gives false through the null row.
    return row && row->kind == OperatorClass::Relation;
}

// The character an operator type is written with; 0 for none.
constexpr char16_t OperatorCharOf(int32_t type) {
    const OperatorCharRow* row = OperatorCharRowOf(type);
    // Gives the row's ch whatever its reading, so the write-only type 1104 still gets 0x223D, the
    // same character that reads back as 1156.
    return row ? row->ch : 0;
}

// The operator type a character reads as: the Both row with the character,
// or the row that reads it as well; 0 when no row reads it.
int32_t OperatorTypeOfChar(char16_t c);

// The operator type a character of pasted plain text reads as; 0 for none.
int32_t PlainTextOperatorType(char16_t c);

}  // namespace toliva
