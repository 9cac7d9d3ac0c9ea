' The byte functions on the UTF-16 bytes of a string, which may hold an odd count of bytes.
Dim ab, cases, c, s
ab = ChrB(65) & ChrB(66)
cases = Array( _
  Array("LenB(ChrB(65))", LenB(ChrB(65))), Array("AscB(ChrB(200))", AscB(ChrB(200))), _
  Array("Len(ChrB(65))", Len(ChrB(65))), Array("LenB(ab)", LenB(ab)), _
  Array("AscW(ab)", AscW(ab)), Array("ab = ChrW(&h4241)", ab = ChrW(&h4241)), _
  Array("LenB(""abc"")", LenB("abc")), Array("LenB(LeftB(""abc"", 3))", LenB(LeftB("abc", 3))), _
  Array("AscB(RightB(""abc"", 1))", AscB(RightB("abc", 1))), _
  Array("LenB(RightB(""abc"", 3))", LenB(RightB("abc", 3))), _
  Array("AscW(RightB(""abc"", 3) & ChrB(0))", AscW(RightB("abc", 3) & ChrB(0))), _
  Array("MidB(""abc"", 3, 2)", MidB("abc", 3, 2)), Array("LenB(MidB(""abc"", 2))", LenB(MidB("abc", 2))), _
  Array("AscW(MidB(""abc"", 2, 2))", AscW(MidB("abc", 2, 2))), Array("MidB(""abc"", 9)", MidB("abc", 9)), _
  Array("LeftB(""abc"", 2) & ""x""", LeftB("abc", 2) & "x"), _
  Array("LenB(LeftB(""abc"", 1) & ""x"")", LenB(LeftB("abc", 1) & "x")), _
  Array("AscW(ChrB(0) & ""a"")", AscW(ChrB(0) & "a")), _
  Array("InStrB(""abc"", ""b"")", InStrB("abc", "b")), Array("InStrB(""abc"", ChrB(99))", InStrB("abc", ChrB(99))), _
  Array("InStrB(2, ""aba"", ""a"")", InStrB(2, "aba", "a")), Array("InStrB(""abc"", ""B"")", InStrB("abc", "B")), _
  Array("InStrB(9, ""abc"", """")", InStrB(9, "abc", "")), Array("InStrB(2, ""abc"", """")", InStrB(2, "abc", "")), _
  Array("LenB(ChrB(65) + ChrB(66))", LenB(ChrB(65) + ChrB(66))), _
  Array("LenB(CStr(ChrB(65)))", LenB(CStr(ChrB(65)))), _
  Array("LenB(123)", LenB(123)), Array("LeftB(Null, 1)", LeftB(Null, 1)), Array("InStrB(Null, ""a"")", InStrB(Null, "a")))
For Each c In cases
  WScript.Echo c(0), c(1), TypeName(c(1))
Next
' Appending to a variable keeps the bytes together, also when the text started with an odd byte.
s = ChrB(104)
s = s & ChrB(105)
WScript.Echo "s = ChrB(104): s = s & ChrB(105) ->", s, LenB(s), AscW(s)
s = "x"
s = s & ChrB(1)
s = s & ChrB(2) & ChrB(3)
WScript.Echo "x then bytes 1, 2, 3 ->", LenB(s), AscW(Mid(s, 2, 1)), AscB(RightB(s, 1))
On Error Resume Next
Sub Report(what)
  WScript.Echo what, Err.Number
  Err.Clear
End Sub
s = ChrB(256) : Report "ChrB(256)"
s = ChrB(-1) : Report "ChrB(-1)"
s = AscB("") : Report "AscB("""")"
s = LeftB("abc", -1) : Report "LeftB(s, -1)"
s = MidB("abc", 0) : Report "MidB(s, 0)"
s = InStrB(0, "abc", "a") : Report "InStrB(0, s, t)"
