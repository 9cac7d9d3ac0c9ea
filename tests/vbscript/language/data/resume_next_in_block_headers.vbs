' Under On Error Resume Next an error in a block's header goes on with the block's first
' statement; each line shows what ran and the error left in Err.
On Error Resume Next
Function Fail()
  Fail = 1 / 0
End Function
Dim x, y, log
Sub Show(what)
  WScript.Echo what, Err.Number
  Err.Clear
End Sub

log = "" : If Fail() Then log = "then" Else log = "else"
Show "single-line If: " & log
log = ""
If Fail() Then
  log = "then"
Else
  log = "else"
End If
Show "If: " & log
log = ""
If False Then
  log = "then"
ElseIf Fail() Then
  log = "elseif"
Else
  log = "else"
End If
Show "ElseIf: " & log
x = 0
Do While Fail()
  x = x + 1
  If x = 2 Then Exit Do
Loop
Show "Do While ran " & x
x = 0
Do
  x = x + 1
Loop Until Fail()
Show "Loop Until ran " & x
x = 0
While 10 \ x > 4
  x = x + 1
Wend
Show "While ran " & x
x = 6 : y = 0
For x = Fail() To 10
  y = y + 1
Next
Show "For ran " & y & " x=" & x
x = 6 : y = 0
For x = 1 To 10 Step Fail()
  y = y + 1
Next
Show "For Step ran " & y & " x=" & x
x = 6 : y = 0
For Each x In Fail()
  y = y + 1
Next
Show "For Each ran " & y & " x=" & x
y = 0
For Each x In Empty
  y = y + 1
Next
Show "For Each Empty ran " & y
log = ""
Select Case Fail()
  Case 1 : log = "one"
  Case Else : log = "else"
End Select
Show "Select subject: [" & log & "]"
log = ""
Select Case 3
  Case 1 : log = "one"
  Case Fail() : log = "failed case"
  Case 3 : log = "three"
End Select
Show "Select Case value: " & log
log = ""
With Fail()
  log = "body"
  .p = 1
  log = log & " " & Err.Number
End With
Show "With: " & log
On Error GoTo 0
If Fail() Then WScript.Echo "not reached"
