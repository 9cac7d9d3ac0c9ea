' Statement forms the Windows engine accepts; each line echoes what the form did.
Dim x, r, o, Property
If True Then x = 1 End If
WScript.Echo "one-line If with End If:", x
If False Then
  x = 2
Else x = 3 End If
WScript.Echo "Else with End If:", x
Sub S() x = 4 End Sub
S
WScript.Echo "Sub on one line:", x
Function F() F = 5 End Function
WScript.Echo "Function on one line:", F()
Class Chain
  Public p
  Public Function Ret()
    Set Ret = Me
  End Function
End Class
Set o = New Chain
Set r = o.Ret() _
  .Ret()
WScript.Echo "member call continued:", TypeName(r)
Select Case 2
  Case 1  x = "one"
  Case 2  x = "two"
End Select
WScript.Echo "Case with statement:", x
WScript.Echo "=> =< ><:", 2 => 1, 2 =< 1, 1 >< 2
x =_
6
WScript.Echo "continuation after =:", x
WScript.Echo "(New C).p:", IsEmpty((New Chain).p)
r = Array(Array(7, 8))
WScript.Echo "((x))(0):", ((r))(0)(1)
Sub Show(a)
  WScript.Echo "call (((f))) (x):", a
End Sub
call (((Show))) (9)
Property = 10
WScript.Echo "Property as a name:", Property
Function Twice(n)
  Twice = n * 2
  WScript.Echo "S(10)+5 passes", n
End Function
Twice(10)+5
Stop
WScript.Echo "after Stop"
Dim hi : hi = "y"
WScript.Echo "&hi joins:", "x" &hi
Sub CountWithProperty
  Dim Property, n
  For Property = 1 To 3
    n = n + Property
  Next
  WScript.Echo "For Property:", n
End Sub
CountWithProperty
