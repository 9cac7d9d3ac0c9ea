Dim s, n
s = "10" : n = 9
WScript.Echo s > n, s < n
WScript.Echo s = 10, 10 = s, s > 9
WScript.Echo "abc" < "abd", "a" < "B", "10" < "9", "" < "a"
WScript.Echo 1 = 1.0, CStr(1) = "1", 1 = True, -1 = True
' Two literals, a string and a number or Boolean, compare as numbers; variables keep theirs.
WScript.Echo "42" = 42, 42 = "42", "-1" = True, "1" = True, "42" < 5, 5 < "42", "1e1" = 10
WScript.Echo s = 10, "10" = n + 1
On Error Resume Next
WScript.Echo "abc" = 5
WScript.Echo "abc = 5:", Err.Number
Err.Clear
WScript.Echo "true" <> True, "" = True, "-1" = True, Err.Number
Select Case 3
  Case "test" : WScript.Echo "not reached"
  Case 3 : WScript.Echo "Select Case literal against a text case:", Err.Number
End Select
